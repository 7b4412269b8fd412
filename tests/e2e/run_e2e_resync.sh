#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of resynchronisation: psxpad-sim sends one stray byte before its first answer
# and every answer byte by byte with 5 ms gaps, as a small microcontroller behind a USB serial
# converter does. The monitor window may show one misaligned answer; from the first right one
# on it must show only right ones.
#   run_e2e_resync.sh BUILD_DIR ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=monitor_window.sh
source "$here/monitor_window.sh" "$@" || exit 1

require_session_tools
require_built_programs
e2e_begin psxpad-e2e-resync 50

# The picture of two button bytes: one letter per shape in a fixed order, r red, w white.
picture_of() {
    local data3=$1 data4=$2 name bit
    declare -A want=()
    for bit in {0..7}; do
        want[${data3_shapes[bit]}]=$(( (data3 >> bit) & 1 ))
        want[${data4_shapes[bit]}]=$(( (data4 >> bit) & 1 ))
    done
    for name in "${shape_order[@]}"; do
        [[ ${want[$name]} == 1 ]] && printf r || printf w
    done
}
mapfile -t shape_order < <(printf '%s\n' "${data3_shapes[@]}" "${data4_shapes[@]}" | sort -V)

# The screen's picture in the same letters, ? for a pixel neither red nor white. The centre
# pixels are cut out in the one convert run, so that a frame takes a fraction of a poll; the
# frame stays in $work/frame.xwd until the next one.
screen_picture() {
    local name left top width height crops=() values px i
    xwd -root -silent > "$work/frame.xwd" || return 1
    for name in "${shape_order[@]}"; do
        read -r left top width height <<< "${shape_box[$name]}"
        crops+=('(' -clone 0 -crop "1x1+$((monitor_x + left + width / 2))+$((monitor_y + top + height / 2))" +repage ')')
    done
    values=$(convert "xwd:$work/frame.xwd" "${crops[@]}" -delete 0 +append -depth 8 rgb:- | od -An -tu1 -v -w$((3 * ${#shape_order[@]}))) ||
        return 1
    read -r -a px <<< "$values"
    ((${#px[@]} == 3 * ${#shape_order[@]})) || return 1
    for ((i = 0; i < ${#px[@]}; i += 3)); do
        if ((px[i] >= 200 && px[i + 1] <= 60 && px[i + 2] <= 60)); then
            printf r
        elif ((px[i] >= 230 && px[i + 1] >= 230 && px[i + 2] >= 230)); then
            printf w
        else
            printf '?'
        fi
    done
}

# Keeps the latest frame as $work/$1.png for whoever looks into a failure.
keep_frame() {
    convert "xwd:$work/frame.xwd" "png:$work/$1.png"
}

data3=149 # Select, right stick, up, left
data4=42  # R2, R1, circle
stray=0   # the simulator's stray byte
right=$(picture_of "$data3" "$data4")
# One stray byte ahead shows the stray byte as the ID, the ID as the status, the status as the
# first button byte and the first button byte as the second.
misaligned=$(picture_of 90 "$data3")
[[ $right != "$misaligned" ]] || fail "the chosen report looks the same misaligned"

start_screen

step "starting psxpad-sim: one stray byte once, then answers byte by byte with 5 ms gaps"
start_device "$sim_exe" --report "115,90,$data3,$data4,128,128,128,128" \
    --stray-once 1 --split 1,1,1,1,1,1,1,1 --gap-ms 5 --log "$work/polls.log"
echo "  stray byte $stray"

start_and_connect_app

step "watching the monitor window from its first poll on for 15 more polls"
# Poll times are in the log; the first right picture must come within a few polls, and every
# picture after it must be right, for at least 15 polls after the first one.
frames=0 misaligned_frames=0 first_right='' deadline=$((SECONDS + 20))
while ((SECONDS < deadline)); do
    picture=$(screen_picture) || fail "cannot take a screenshot"
    frames=$((frames + 1))
    polls=$(wc -l < "$work/polls.log")
    if [[ -z $first_right ]]; then
        if [[ $picture == "$right" ]]; then
            first_right=$polls
            echo "  first right picture at poll $polls (frame $frames)"
        elif [[ $picture == "$misaligned" ]]; then
            misaligned_frames=$((misaligned_frames + 1))
        fi
        if ((polls > 5)); then
            keep_frame last
            [[ $picture == "$misaligned" ]] && picture="$picture (misaligned by one byte)"
            fail "no right picture within 5 polls; last seen $picture, want $right; see last.png"
        fi
        continue
    fi
    if [[ $picture != "$right" ]]; then
        keep_frame wrong
        what=$([[ $picture == "$misaligned" ]] && echo "misaligned by one byte" || echo "$picture")
        fail "after the first right answer the window showed $what at poll $polls; see wrong.png"
    fi
    ((polls >= first_right + 15)) && break
done
file_has_line "$work/sim.out" "port opened by pid $app_pid" ||
    fail "psxpad (pid $app_pid) did not hold the simulated port; see sim.out"
[[ -n $first_right ]] || fail "never a right picture"
((polls >= first_right + 15)) || fail "only $((polls - first_right)) polls watched after the first right one"
echo "  $frames frames, $((polls - first_right)) polls after the first right one, all right;" \
    "the misaligned answer was caught in $misaligned_frames frame(s)"

leave_through_kilep 5

step "passed"
result=0
