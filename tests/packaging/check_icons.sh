#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The icons in assets/ are the asset program's drawing: it is run again and its icons must match
# the committed ones pixel for pixel, so that a changed drawing cannot ship with stale icons, nor
# a hand-edited icon drift from the drawing.
#   check_icons.sh DRAW_ASSETS_EXE ASSETS_DIR WORK_DIR
set -uo pipefail
draw=$1
assets=$2
work=$3

# shellcheck source-path=SCRIPTDIR source=need_tool.sh
source "${BASH_SOURCE[0]%/*}/need_tool.sh"
need compare imagemagick
rm -rf "$work"
mkdir -p "$work"
QT_QPA_PLATFORM=offscreen "$draw" "$work" || { echo "FAIL: the asset program failed"; exit 1; }

failures=0
for icon in psxpad.png psxpad-48.png psxpad-64.png psxpad-128.png; do
    if [[ ! -f $assets/$icon ]]; then
        echo "FAIL: assets/$icon is missing"
        failures=$((failures + 1))
        continue
    fi
    differing=$(compare -metric AE "$assets/$icon" "$work/$icon" null: 2>&1)
    if [[ $differing != 0 ]]; then
        echo "FAIL: assets/$icon differs from the drawing in $differing pixels (run psxpad-draw-assets assets)"
        failures=$((failures + 1))
    fi
done
((failures == 0)) || exit 1
echo "PASS: the four icons match the drawing"
