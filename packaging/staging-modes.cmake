# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack on its staging tree just before it builds the package. Folders
# are created there under the packer's umask (0700 under umask 077), and the
# package takes the modes as they are; installed folders must be 0755.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}"
    DIRECTORY_PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE
        GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
