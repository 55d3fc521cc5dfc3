# SPDX-License-Identifier: MIT
# Writes SHA256SUMS in FOLDER for FILES (names in that folder), in sha256sum's own format, so
# that `sha256sum -c SHA256SUMS` checks them; certutil and Get-FileHash print the same digests.
#   cmake -DFOLDER=... -DFILES=a,b -P checksums.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(sums "")
foreach(name IN LISTS FILES)
    file(SHA256 ${FOLDER}/${name} digest)
    string(APPEND sums "${digest}  ${name}\n")
endforeach()
file(WRITE ${FOLDER}/SHA256SUMS "${sums}")
