# SPDX-License-Identifier: MIT
# MOFUNEWS_SOURCE_DATE_EPOCH: the one time the packages carry (file times in the zip and the
# .deb), so that two builds of one commit are alike byte for byte. The SOURCE_DATE_EPOCH of the
# environment when one is set (a distribution's build), else the last commit's time, else, in a
# tree with no git (an unpacked source archive), a fixed date: 2026-01-01 00:00 UTC.
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
    set(MOFUNEWS_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    find_package(Git QUIET)
    set(_epoch "")
    if(GIT_EXECUTABLE)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE _epoch
            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE _git_status)
        # A folder inside some other repository is not this tree's history.
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE _top
            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        file(REAL_PATH "${PROJECT_SOURCE_DIR}" _source)
        if(_top)
            file(REAL_PATH "${_top}" _top)
        endif()
        if(NOT _git_status EQUAL 0 OR NOT _top STREQUAL _source)
            set(_epoch "")
        else()
            # A new commit configures again, so the time follows it.
            execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path logs/HEAD
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE _head_log
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(_head_log AND EXISTS "${_head_log}")
                set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_head_log})
            endif()
        endif()
    endif()
    if(_epoch MATCHES "^[0-9]+$")
        set(MOFUNEWS_SOURCE_DATE_EPOCH ${_epoch})
    else()
        set(MOFUNEWS_SOURCE_DATE_EPOCH 1767225600)
    endif()
endif()
# For scripts/check-reproducible.sh: the time this build was configured with.
file(WRITE ${PROJECT_BINARY_DIR}/source-date-epoch "${MOFUNEWS_SOURCE_DATE_EPOCH}\n")
