# The version every build is known by: the project's version and a build number, the count of
# commits up to the one built, so that each commit's package orders after the last one's and
# installing it upgrades an older build. Sets HANDSHAKE_VERSION, HANDSHAKE_BUILD_COMMIT and
# HANDSHAKE_RELEASE_DATE (the commit's date, YYYY-MM-DD) and HANDSHAKE_RELEASE_TIME (RFC 2822).
#
# A tree without its history (an exported archive) has no commits to count: it takes the build
# number from the environment's HANDSHAKE_BUILD_NUMBER, 0 unless set, and the date of the build.
find_package(Git QUIET)
set(build_number "")
if(GIT_FOUND)
    # Only this tree's own history: an archive unpacked inside some other repository has none.
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE top_level OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_result ERROR_QUIET)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_dir)
    if(git_result EQUAL 0 AND top_level STREQUAL source_dir)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE build_number OUTPUT_STRIP_TRAILING_WHITESPACE)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%h%n%cs%n%cD
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REPLACE "\n" ";" commit "${commit}")
        list(GET commit 0 HANDSHAKE_BUILD_COMMIT)
        list(GET commit 1 HANDSHAKE_RELEASE_DATE)
        list(GET commit 2 HANDSHAKE_RELEASE_TIME)
        # A new commit or a checkout moves HEAD's log: the version is worked out again.
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --absolute-git-dir
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE git_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(EXISTS ${git_dir}/logs/HEAD)
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
        endif()
    endif()
endif()
if(build_number STREQUAL "")
    if(DEFINED ENV{HANDSHAKE_BUILD_NUMBER})
        set(build_number $ENV{HANDSHAKE_BUILD_NUMBER})
    else()
        set(build_number 0)
        message(STATUS "No git history: build number 0 (set HANDSHAKE_BUILD_NUMBER to choose one)")
    endif()
    set(HANDSHAKE_BUILD_COMMIT "")
    # Honours SOURCE_DATE_EPOCH, for a reproducible package.
    string(TIMESTAMP HANDSHAKE_RELEASE_DATE "%Y-%m-%d" UTC)
    string(TIMESTAMP HANDSHAKE_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
if(NOT build_number MATCHES "^[0-9]+$")
    message(FATAL_ERROR "The build number must be a whole number, not \"${build_number}\"")
endif()
set(HANDSHAKE_VERSION ${PROJECT_VERSION}.${build_number})
message(STATUS "Version ${HANDSHAKE_VERSION}")
