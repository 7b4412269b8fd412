#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The wiring picture in docs/ is drawn by a script: the checked-in copy must be what it draws,
# byte for byte.
#   check_wiring_picture.sh DRAW_SCRIPT PICTURE
set -uo pipefail
draw=$1
picture=$2
drawn=$(mktemp "${TMPDIR:-/tmp}/psxpad-wiring.XXXXXX")
trap 'rm -f "$drawn"' EXIT
if ! bash "$draw" > "$drawn"; then
    echo "FAIL: $draw failed"
    exit 1
fi
if ! cmp "$drawn" "$picture"; then
    echo "FAIL: $picture is not what $draw draws; run: bash $draw > $picture"
    exit 1
fi
echo "$picture is what $draw draws"
