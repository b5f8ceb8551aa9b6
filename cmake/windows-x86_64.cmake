# Cross-compiling for 64-bit Windows with MinGW-w64's POSIX-threads compilers, which give the
# standard library std::thread and std::mutex. Used both to build Qt for Windows and the program.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/windows-x86_64.cmake -DHANDSHAKE_WINDOWS_QT=<Qt prefix> ...

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HANDSHAKE_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HANDSHAKE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HANDSHAKE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${HANDSHAKE_MINGW_TRIPLET}-windres)

# Libraries and packages come from MinGW's sysroot and from Qt for Windows, never from the host;
# programs (Qt's moc, rcc, uic) come from the host's own Qt.
set(CMAKE_FIND_ROOT_PATH /usr/${HANDSHAKE_MINGW_TRIPLET})
if(HANDSHAKE_WINDOWS_QT)
    list(PREPEND CMAKE_FIND_ROOT_PATH "${HANDSHAKE_WINDOWS_QT}")
    list(PREPEND CMAKE_PREFIX_PATH "${HANDSHAKE_WINDOWS_QT}")
endif()
# try_compile projects read this file again; they need the same Qt prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HANDSHAKE_WINDOWS_QT)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(QT_HOST_PATH /usr CACHE PATH "Prefix of the host's Qt, whose tools run during the build")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "CMake packages of the host's Qt")

# Test programs run under Wine unless a wrapper is given on the command line.
if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
