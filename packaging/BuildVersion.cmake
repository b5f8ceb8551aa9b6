# The version every build is known by, PROJECT_VERSION.BUILD[.TIE]+gCOMMIT[+local.CHANGES]:
#   BUILD    the commit's committer time, YYYYMMDDhhmmss in UTC. It is in every clone, a shallow
#            one included, and a later commit's is greater on any branch, so a later commit's
#            package upgrades an earlier one's (and 1.0.206 and the other counted builds before it).
#   TIE      for commits made in the same second (a rebase makes many): how many of HEAD's
#            ancestors, itself included, share that second, when there are two or more. Only a
#            clone with the history behind them sees them; a shallow one orders such commits by
#            their hashes alone.
#   COMMIT   the commit's hash, its first 12 digits: two commits never share a version.
#   local    a tree with changes not committed (untracked files included): the first 10 digits of
#            a hash of the changes. It orders after its commit's build, and cannot be rebuilt
#            from git. (No time of the build beside it: lintian warns of a package's file name of
#            more than 71 characters here, which the longest version reaches as it is.)
# Sets HANDSHAKE_VERSION, HANDSHAKE_BUILD_NUMBER (BUILD), HANDSHAKE_BUILD_COMMIT (the full hash,
# empty without history), HANDSHAKE_BUILD_LOCAL, HANDSHAKE_MSI_VERSION (below) and
# HANDSHAKE_RELEASE_DATE (YYYY-MM-DD) and HANDSHAKE_RELEASE_TIME (RFC 2822), the commit's.
#
# A tree without its history (an exported archive) has no commit: it takes BUILD from the
# environment's HANDSHAKE_BUILD_NUMBER, in the same form (the installed version's third field),
# or 0 unless set, which orders before every other build; its dates are those of the build.
find_package(Git QUIET)
set(HANDSHAKE_BUILD_NUMBER "")
set(HANDSHAKE_BUILD_COMMIT "")
set(HANDSHAKE_BUILD_LOCAL OFF)
set(build_suffix "")

function(git_output variable) # git_output(VARIABLE ARGS...): git's standard output, or ""
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${GIT_EXECUTABLE} ${ARGN}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE result ERROR_QUIET)
    if(NOT result EQUAL 0)
        set(output "")
    endif()
    set(${variable} "${output}" PARENT_SCOPE)
endfunction()

if(GIT_FOUND)
    # Only this tree's own history: an archive unpacked inside some other repository has none.
    git_output(top_level rev-parse --show-toplevel)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_dir)
    if(top_level STREQUAL source_dir)
        git_output(commit log -1 --date=format-local:%Y%m%d%H%M%S --format=%H%n%cd%n%cs%n%cD%n%ct)
        string(REPLACE "\n" ";" commit "${commit}")
        list(GET commit 0 HANDSHAKE_BUILD_COMMIT)
        list(GET commit 1 HANDSHAKE_BUILD_NUMBER)
        list(GET commit 2 HANDSHAKE_RELEASE_DATE)
        list(GET commit 3 HANDSHAKE_RELEASE_TIME)
        list(GET commit 4 commit_seconds)
        git_output(same_second rev-list --count --min-age=${commit_seconds}
                   --max-age=${commit_seconds} HEAD)
        if(same_second GREATER 1)
            string(APPEND HANDSHAKE_BUILD_NUMBER .${same_second})
        endif()
        string(SUBSTRING ${HANDSHAKE_BUILD_COMMIT} 0 12 short_commit)
        set(build_suffix +g${short_commit})

        # The changes: what differs from the commit in tracked files, and the untracked files
        # by name and content (hashed, not stored).
        git_output(changes diff HEAD --binary)
        git_output(untracked ls-files --others --exclude-standard)
        if(untracked)
            string(REPLACE "\n" ";" untracked_files "${untracked}")
            list(TRANSFORM untracked_files PREPEND ${PROJECT_SOURCE_DIR}/)
            git_output(untracked_contents hash-object -- ${untracked_files})
            string(APPEND changes "\n${untracked}\n${untracked_contents}")
        endif()
        if(NOT changes STREQUAL "")
            set(HANDSHAKE_BUILD_LOCAL ON)
            string(SHA1 changes_hash "${changes}")
            string(SUBSTRING ${changes_hash} 0 10 changes_hash)
            string(APPEND build_suffix +local.${changes_hash})
        endif()

        # A new commit or a checkout moves HEAD's log: the version is worked out again.
        git_output(git_dir rev-parse --absolute-git-dir)
        if(EXISTS ${git_dir}/logs/HEAD)
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${git_dir}/logs/HEAD)
        endif()
    endif()
endif()
# YYYYMMDDhhmmss, each field a group.
set(two_digits "([0-9][0-9])")
set(build_time_form "^([0-9][0-9][0-9][0-9])${two_digits}${two_digits}${two_digits}${two_digits}")
string(APPEND build_time_form "${two_digits}")
if(HANDSHAKE_BUILD_NUMBER STREQUAL "")
    if(NOT "$ENV{HANDSHAKE_BUILD_NUMBER}" STREQUAL "")
        set(HANDSHAKE_BUILD_NUMBER $ENV{HANDSHAKE_BUILD_NUMBER})
    else()
        set(HANDSHAKE_BUILD_NUMBER 0)
        message(STATUS "No git history: build number 0 (set HANDSHAKE_BUILD_NUMBER to choose one)")
    endif()
    if(NOT HANDSHAKE_BUILD_NUMBER MATCHES "${build_time_form}(\\.[0-9]+)?$" AND
       NOT HANDSHAKE_BUILD_NUMBER STREQUAL "0")
        message(FATAL_ERROR "The build number is the commit's time, YYYYMMDDhhmmss in UTC "
                            "(as the third field of a version), not \"${HANDSHAKE_BUILD_NUMBER}\"")
    endif()
    # Honours SOURCE_DATE_EPOCH, for a reproducible package.
    string(TIMESTAMP HANDSHAKE_RELEASE_DATE "%Y-%m-%d" UTC)
    string(TIMESTAMP HANDSHAKE_RELEASE_TIME "%a, %d %b %Y %H:%M:%S +0000" UTC)
endif()
set(HANDSHAKE_VERSION ${PROJECT_VERSION}.${HANDSHAKE_BUILD_NUMBER}${build_suffix})

# Windows Installer compares only a.b.c of a version, a and b up to 255 and c up to 65535: the
# same BUILD as YEAR-2000 . MONTH . minute of the month ((DAY-1)*1440 + hh*60 + mm, at most
# 44639), which orders as BUILD does down to the minute. Builds of commits made within the same
# minute share one, and a local build shares its commit's. Build number 0 is 0.0.0.
if(HANDSHAKE_BUILD_NUMBER MATCHES "${build_time_form}")
    math(EXPR msi_year "${CMAKE_MATCH_1} - 2000")
    math(EXPR msi_minute "(${CMAKE_MATCH_3} - 1) * 1440 + ${CMAKE_MATCH_4} * 60 + ${CMAKE_MATCH_5}")
    string(REGEX REPLACE "^0+([0-9])" "\\1" msi_month ${CMAKE_MATCH_2})
    set(HANDSHAKE_MSI_VERSION ${msi_year}.${msi_month}.${msi_minute})
else()
    set(HANDSHAKE_MSI_VERSION 0.0.0)
endif()
message(STATUS "Version ${HANDSHAKE_VERSION} (Windows Installer ${HANDSHAKE_MSI_VERSION})")
