#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The icons in assets/ are the asset program's drawing: it is run again and its icons must match
# the committed ones pixel for pixel, so that a changed drawing cannot ship with stale icons, nor
# a hand-edited icon drift from the drawing. The Windows icon holds a frame for every size that
# Explorer, the taskbar and the title bar ask for, each drawn at its size: a frame scaled from
# another shows colours between the drawing's, which the 16-colour drawing never has.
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

ico=$assets/windows/psxpad.ico
# The drawing's 16 colours, opaque, and the transparent surround.
palette=" 0,0,0,0 0,0,0,255 128,0,0,255 0,128,0,255 128,128,0,255 0,0,128,255 128,0,128,255 0,128,128,255 192,192,192,255 128,128,128,255 255,0,0,255 0,255,0,255 255,255,0,255 0,0,255,255 0,255,255,255 255,255,255,255 "
frames=$(identify -format '%w %m\n' "$ico" 2> /dev/null)
sizes=$(awk '{printf "%s ", $1}' <<< "$frames")
if [[ $sizes != "16 24 32 48 64 128 256 " ]]; then
    echo "FAIL: assets/windows/psxpad.ico has the frames ${sizes:-none}, not 16 24 32 48 64 128 256"
    failures=$((failures + 1))
else
    [[ $(awk '$1 == 256 {print $2}' <<< "$frames") == PNG ]] ||
        { echo "FAIL: the 256-pixel frame of psxpad.ico is not PNG-compressed"; failures=$((failures + 1)); }
    index=0
    for size in $sizes; do
        differing=$(compare -metric AE "${ico}[$index]" "$work/windows/psxpad.ico[$index]" null: 2>&1)
        if [[ $differing != 0 ]]; then
            echo "FAIL: the $size-pixel frame of assets/windows/psxpad.ico differs from the drawing in $differing pixels (run psxpad-draw-assets assets)"
            failures=$((failures + 1))
        fi
        # The sizes that a PNG of assets/ also has: the frame as Windows reads it from the .ico
        # is the picture that Qt wrote there (a bitmap turned over, or its colours swapped,
        # would differ).
        png=
        case $size in
        32) png=psxpad.png ;;
        48 | 64 | 128) png=psxpad-$size.png ;;
        esac
        if [[ -n $png ]]; then
            differing=$(compare -metric AE "${ico}[$index]" "$assets/$png" null: 2>&1)
            if [[ $differing != 0 ]]; then
                echo "FAIL: the $size-pixel frame of psxpad.ico differs from assets/$png in $differing pixels"
                failures=$((failures + 1))
            fi
        fi
        foreign=
        while read -r colour; do
            [[ $palette == *" $colour "* ]] || foreign+=" ($colour)"
        done < <(convert "${ico}[$index]" -unique-colors -depth 8 txt:- |
            sed -n 's/^[0-9]*,[0-9]*: (\([0-9,]*\)).*/\1/p')
        if [[ -n $foreign ]]; then
            echo "FAIL: the $size-pixel frame of psxpad.ico is not crisp: it has colours the drawing never uses:${foreign:0:200}"
            failures=$((failures + 1))
        fi
        index=$((index + 1))
    done
fi
((failures == 0)) || exit 1
echo "PASS: the four icons and the seven frames of the Windows icon match the drawing, each crisp"
