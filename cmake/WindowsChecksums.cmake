# SPDX-License-Identifier: MIT
# Writes SHA256SUMS beside the Windows packages: a line per package, its SHA-256 and its name, as
# sha256sum writes and checks them (`sha256sum -c SHA256SUMS`), and as a Windows user compares
# them with `certutil -hashfile <file> SHA256` or PowerShell's `Get-FileHash <file>`.
#   cmake -DOUTPUT=<SHA256SUMS> -DFILES=<package;...> -P WindowsChecksums.cmake
set(lines)
foreach(file ${FILES})
    file(SHA256 ${file} hash)
    get_filename_component(name ${file} NAME)
    string(APPEND lines "${hash}  ${name}\n")
endforeach()
file(WRITE ${OUTPUT} "${lines}")
