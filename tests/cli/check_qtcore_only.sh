#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# psxpad-cli must run where no graphical library is installed: it may need QtCore (and
# QtSerialPort, which needs no more), never QtGui or QtWidgets, neither itself nor through a
# library it needs.
#   check_qtcore_only.sh PROGRAM
set -uo pipefail
program=$1
# shellcheck source-path=SCRIPTDIR source=../support/skip_or_fail.sh
source "${BASH_SOURCE[0]%/*}/../support/skip_or_fail.sh" || exit 1
command -v readelf > /dev/null || skip_or_fail "readelf is missing (binutils)" scripts/packages.txt

needed=$(readelf -d --wide "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ -n $needed ]] || { echo "FAIL: no NEEDED entries read from $program"; exit 1; }
grep -qx 'libQt6Core.so.6' <<< "$needed" || { echo "FAIL: $program does not need QtCore:"; echo "$needed"; exit 1; }

# Everything the loader would bring in, libraries of libraries included.
all=$(ldd "$program" | awk '{print $1}')
if grep -E '^libQt6(Gui|Widgets|OpenGL|DBus)' <<< "$all"; then
    echo "FAIL: $program brings in the libraries above"
    exit 1
fi
echo "PASS: $program needs $(tr '\n' ' ' <<< "$needed")and nothing graphical"
