# Build options set on each target of the project, never globally, so a library
# or tool added later from outside keeps its own.

option(MOFUNEWS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

function(mofunews_target_options target)
    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    endif()
    if(MOFUNEWS_SANITIZE)
        target_compile_options(${target} PRIVATE
            -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()
