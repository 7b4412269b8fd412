#!/bin/bash
# SPDX-License-Identifier: MIT
# docs/adapter.md quotes the flash and RAM the firmware of this build takes, as the build wrote
# them (adapter/firmware/size_report.cmake): exactly, so a figure left from another firmware fails.
#   check_firmware_size.sh SIZE_FILE ADAPTER_MD
set -euo pipefail
size_file=$1
guide=$2
flash=$(awk '$1 == "flash" { print $2 }' "$size_file")
ram=$(awk '$1 == "ram" { print $2 }' "$size_file")
if [[ -z $flash || -z $ram ]]; then
    echo "FAIL: $size_file holds no flash and RAM figures" >&2
    exit 1
fi
text=$(tr '\n' ' ' < "$guide" | tr -s ' ')
quoted_flash=$(grep -oE 'firmware takes [0-9,]+ bytes of flash and' <<< "$text" | grep -oE '[0-9][0-9,]*' | head -1 | tr -d ,)
quoted_ram=$(grep -oE 'flash and [0-9,]+ bytes of RAM before the stack' <<< "$text" | grep -oE '[0-9][0-9,]*' | head -1 | tr -d ,)
status=0
if [[ $quoted_flash != "$flash" ]]; then
    echo "FAIL: docs/adapter.md quotes '${quoted_flash:-nothing}' bytes of flash, the build wrote $flash" >&2
    status=1
fi
if [[ $quoted_ram != "$ram" ]]; then
    echo "FAIL: docs/adapter.md quotes '${quoted_ram:-nothing}' bytes of RAM, the build wrote $ram" >&2
    status=1
fi
[[ $status == 0 ]] && echo "flash $flash and RAM $ram bytes as quoted"
exit $status
