# SPDX-License-Identifier: MIT
# Run by CPack between the install into its staging folder and the packing (CPACK_PRE_BUILD_SCRIPTS):
# the folders it made take the umask's modes, which the package would carry; they get 755.
file(GLOB_RECURSE _folders LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(_folder IN LISTS _folders)
    if(IS_DIRECTORY "${_folder}" AND NOT IS_SYMLINK "${_folder}")
        file(CHMOD "${_folder}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
            WORLD_READ WORLD_EXECUTE)
    endif()
endforeach()
