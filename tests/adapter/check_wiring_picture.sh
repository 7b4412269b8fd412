#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The wiring picture in docs/ is drawn by a script: the checked-in copy must be what it draws,
# byte for byte. And it draws a pull-up on exactly the lines that the document's parts list and
# its wiring table give one.
#   check_wiring_picture.sh DRAW_SCRIPT PICTURE [DOCUMENT]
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
document=${3:-}
if [[ -n $document ]]; then
    drawn_pull_ups=$(grep -o 'data-pull-up="[^"]*"' "$picture" | cut -d '"' -f 2 | sort)
    # The wiring table: "| pin | colour | SIGNAL | ... pull-up ... |".
    table_pull_ups=$(grep -E '^\| [0-9] \|' "$document" | grep 'pull-up' | cut -d '|' -f 4 |
        sed 's/^ *//; s/ .*//' | sort)
    # The parts list: "| 10 kΩ resistors | pull-ups on DATA and ACK ... |".
    parts_pull_ups=$(grep -E '^\| [^|]*resistors? \|' "$document" | cut -d '|' -f 3 |
        grep -oE 'pull-ups? on [A-Z]+( and [A-Z]+)*' | grep -oE '[A-Z]{2,}' | sort)
    [[ -n $drawn_pull_ups ]] || { echo "FAIL: $picture draws no pull-up"; exit 1; }
    words() { tr '\n' ' ' <<< "$1"; }
    if ! [[ $drawn_pull_ups == "$table_pull_ups" && $drawn_pull_ups == "$parts_pull_ups" ]]; then
        echo "FAIL: pull-ups drawn on: $(words "$drawn_pull_ups"); the wiring table gives them" \
            "to: $(words "$table_pull_ups"); the parts list to: $(words "$parts_pull_ups")"
        exit 1
    fi
fi
echo "$picture is what $draw draws"
