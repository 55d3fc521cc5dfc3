# SPDX-License-Identifier: MIT
# Build options set on each target of the project, never globally, so a library
# or tool added later from outside keeps its own.

option(MOFUNEWS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

function(mofunews_target_options target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
        # The build's folders stay out of the binaries (debug information, file names), so
        # two checkouts in different places build alike; the build folder last, as it may
        # lie inside the source folder and GCC takes the last map that matches.
        target_compile_options(${target} PRIVATE -ffile-prefix-map=${PROJECT_SOURCE_DIR}=src
            -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
    endif()
    if(MOFUNEWS_SANITIZE)
        target_compile_options(${target} PRIVATE
            -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()
