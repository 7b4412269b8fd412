#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The window facts follow the form. Given psxpad built from a scratch Unit2.ui with Shape7 moved,
# and the facts that the build step wrote from that form (PSXPAD_WINDOW_FACTS): the facts put
# Shape7 where the scratch form has it, the end-to-end shape check passes against that window
# without an edit, and the same screen read with the facts of the unmoved form fails at Shape7
# alone, so the check does look where the facts say.
#   run_moved_shape.sh BUILD_DIR MOVED_APP UNMOVED_FACTS "X Y" ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
moved_app=${2:?psxpad built from the scratch form}
unmoved_facts=${3:?the facts of the unmoved form}
moved_to=${4:?where the scratch form has Shape7}
# shellcheck source-path=SCRIPTDIR source=../e2e/monitor_window.sh
source "$here/../e2e/monitor_window.sh" "$1" "${5:?artifact folder}" || exit 1

require_session_tools
require_built_programs
app_exe=$moved_app
[[ -x $app_exe ]] || fail "build psxpad-moved-shape first"
e2e_begin psxpad-moved-shape 50

step "the facts put Shape7 where the scratch form has it"
read -r x y _ <<< "${shape_box[Shape7]}"
[[ "$x $y" == "$moved_to" ]] || fail "the facts put Shape7 at $x $y, not at $moved_to"
# shellcheck source=/dev/null
read -r x y _ <<< "$(source "$unmoved_facts" && echo "${shape_box[Shape7]}")"
[[ "$x $y" != "$moved_to" ]] || fail "the unmoved form has Shape7 at $moved_to too: nothing was moved"

start_screen
data3=149 # Select, right stick, up, left
data4=42  # R2, R1, circle; triangle, Shape7, is released
start_device "$sim_exe" --report "115,90,$data3,$data4,128,128,128,128"
start_and_connect_app
port_opened_by_app 5

step "checking every shape, then toggling every button"
every_shape_shows first "$data3" "$data4" 5
toggle_every_button 115,90 "$data3" "$data4" 5

step "the same screen read with the unmoved form's facts"
(
    # shellcheck source=/dev/null
    source "$unmoved_facts" || exit 1
    read_shapes "$work/toggled.png" || exit 1
    shapes_match && exit 1
    printf '  %s\n' "${mismatches[@]}"
    ((${#mismatches[@]} == 1)) && [[ ${mismatches[0]} == Shape7:* ]]
) || fail "read with the unmoved form's facts, the screen must differ at Shape7 alone"

leave_through_kilep 5
port_closed_by_app 5

step "passed"
result=0
