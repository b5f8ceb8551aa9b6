# The Windows build's tests, built here with MinGW, run under Wine: every test program through
# run-under-wine.sh, in private Wine prefixes kept in the build folder, with Qt's and MinGW's DLLs
# found where they are. Qt's offscreen platform on Windows reads its fonts from one folder, the
# program's own fonts folder; Qt's translations are read from Debian's qt6-translations-l10n, the
# files the package ships.
if(NOT CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "The Windows tests run under Wine, in a build made on Linux; build on "
                        "Windows with -DBUILD_TESTING=OFF")
endif()
set(wineState ${CMAKE_CURRENT_BINARY_DIR}/wine)
foreach(dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(folder ${found} DIRECTORY)
    list(APPEND wineDllFolders ${folder})
endforeach()
list(PREPEND wineDllFolders ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
list(REMOVE_DUPLICATES wineDllFolders)
set(wineRunner ${CMAKE_CURRENT_SOURCE_DIR}/run-under-wine.sh ${wineState} ${wineDllFolders} --)
set(CMAKE_CROSSCOMPILING_EMULATOR ${wineRunner})

# Wine sees the host's root as drive Z:.
file(WRITE ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/qt.conf
     "[Paths]\nPrefix=Z:${QT6_INSTALL_PREFIX}\nTranslations=Z:/usr/share/qt6/translations\n")
set(wineFontFolder Z:${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/fonts)

# add_windows_screen_test(NAME PROGRAM DPI [ARGS...]): PROGRAM on Windows's own screens (in an
# Xvfb) set to the density DPI, as the display settings set it, in a Wine prefix of its own.
function(add_windows_screen_test name program dpi)
    add_test(NAME ${name}
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run-under-xvfb.sh ${wineRunner}
                     $<TARGET_FILE:${program}> ${ARGN})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT
            "HANDSHAKE_WINE_PREFIX=${name};HANDSHAKE_WINE_DPI=${dpi};XVFB_SCREEN=1920x1080;LC_ALL=C.UTF-8"
        TIMEOUT 300)
endfunction()

# The real program on Windows's own screens: its task-bar entry, the launcher's show request, and
# the ways it ends, log-off included.
add_executable(tst_program_windows tst_program_windows.cpp)
target_link_libraries(tst_program_windows PRIVATE Qt6::Gui Qt6::Test)
target_compile_definitions(tst_program_windows PRIVATE
    HANDSHAKE_PROGRAM="$<TARGET_FILE:handshake>"
    HANDSHAKE_ICON_FILE="${PROJECT_SOURCE_DIR}/resources/handshake.png")
add_dependencies(tst_program_windows handshake)
add_windows_screen_test(tst_program_windows tst_program_windows 96)

# Every test made before this is called: the fonts folder, and Wine's processes ended once the
# last test is done.
function(run_tests_under_wine)
    add_test(NAME wine_end COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/run-under-wine.sh ${wineState} --end)
    set_tests_properties(wine_end PROPERTIES FIXTURES_CLEANUP wine)
    get_property(tests DIRECTORY PROPERTY TESTS)
    list(REMOVE_ITEM tests wine_end)
    foreach(test IN LISTS tests)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QT_QPA_FONTDIR=${wineFontFolder}")
        set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED wine)
    endforeach()
endfunction()
