#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of the first thing a new user does: type the adapter's port right after the
# start, without clicking into the box, and connect from the keyboard. The first key must replace
# "COM portok"; the monitor window must then show the simulator's answer.
#   run_e2e_typed_port.sh BUILD_DIR ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=monitor_window.sh
source "$here/monitor_window.sh" "$@" || exit 1

require_session_tools
require_built_programs
e2e_begin psxpad-e2e-typed 50

data3=149 # Select, right stick, up, left
data4=42  # R2, R1, circle

start_screen
step "starting psxpad-sim with buttons $data3,$data4"
start_device "$sim_exe" --report "115,90,$data3,$data4,128,128,128,128"

step "starting psxpad"
session_start_app "$app_exe" || fail "psxpad did not show its connection window"
step "typing the port at once, then Tab and Space on Kapcsolat"
if ! session_connect_by_typing "$sim_port"; then
    screenshot_root "$work/typed.png"
    fail "typing the port and pressing Kapcsolat did not connect; see typed.png and psxpad.err"
fi
port_opened_by_app 5

step "checking the shapes for the simulator's report"
expect_buttons "$data3" "$data4"
screen_until answer 3 shapes_match || fail "the monitor window does not show the answer; see answer.png"

leave_through_kilep 5
step "passed"
result=0
