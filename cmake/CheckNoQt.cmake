# SPDX-License-Identifier: MIT
# cmake -DCOMMANDS=compile_commands.json -P CheckNoQt.cmake
# Fails when any compile command of the build has a Qt include folder or define.
file(READ ${COMMANDS} commands)
string(LENGTH "${commands}" length)
if(length EQUAL 0)
    message(FATAL_ERROR "${COMMANDS} is empty")
endif()
string(REGEX MATCH "[^ \"]*([Qq][Tt]6|QT_[A-Z_]+)[^ \"]*" found "${commands}")
if(found)
    message(FATAL_ERROR "a compile command names Qt: ${found}")
endif()
string(REGEX MATCHALL "\"file\"" files "${commands}")
list(LENGTH files count)
message(STATUS "${count} compile commands, none with Qt")
