#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test that an adapter speaking only the poll gets the two windows and nothing else:
# psxpad against psxpad-sim at 100 ms, watched past discovery's second hello (2 s after the
# open). The program's visible windows are the connection and the monitor window alone, the
# simulator saw a poll at every interval, no error report, and Kilép ends it with exit 0.
#   run_e2e_seed_windows.sh BUILD_DIR ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=monitor_window.sh
source "$here/monitor_window.sh" "$@" || exit 1

require_session_tools
require_built_programs
e2e_begin psxpad-e2e-seed-windows 60

# The program's visible windows, by title, one a line, sorted.
app_windows() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$app_pid" 2> /dev/null); do
        xdotool getwindowname "$id" 2> /dev/null
    done | sort
}

start_screen
step "starting psxpad-sim, logging its polls"
start_device "$sim_exe" --log "$work/polls.log"
start_and_connect_app
port_opened_by_app 5
step "polling at 100 ms"
# shellcheck disable=SC2046
xdotool mousemove --window "$monitor_win" $(spin_edit_point) click --repeat 3 1
xdotool type --delay 20 100
xdotool key Tab

step "watching for 3 s, past discovery's second try"
sleep 3
windows=$(app_windows)
want=$(printf '%s\n' "$CONNECT_TITLE" "$MONITOR_TITLE" | sort)
[[ $windows == "$want" ]] || fail "psxpad shows other windows than its two: $(tr '\n' '|' <<< "$windows")"
polls=$(wc -l < "$work/polls.log")
# About 30 polls at 100 ms, fewer at the start's 200 ms.
((polls >= 20)) || fail "only $polls polls in 3 s"
echo "  $polls polls, windows: $(tr '\n' '|' <<< "$windows")"

leave_through_kilep 5
[[ ! -s $work/psxpad.err ]] || fail "psxpad wrote to stderr: $(head -c 500 "$work/psxpad.err")"
step "passed"
result=0
