#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of the real psxpad.exe under wine against the Linux psxpad-sim, whose port is
# registered as a wine COM port: the port is in ComboBox1's list, Kapcsolat connects, every
# button shape shows the simulator's answer and follows its keys, a hang-up and return of the
# device gives one "ReadFile function failed" report and polling resumes, Kilép exits with 0.
#   run_wine_e2e.sh WINDOWS_BUILD_DIR SIM_EXE CLIPBOARD_EXE ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
windows_build=${1:?Windows build folder}
sim_exe=${2:?psxpad-sim}
clipboard_exe=${3:?clipboard_text.exe}
# shellcheck source-path=SCRIPTDIR source=../e2e/monitor_window.sh
source "$here/../e2e/monitor_window.sh" "$windows_build" "${4:?artifact folder}" || exit 1
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$here/wine_session.sh" || exit 1
# shellcheck source-path=SCRIPTDIR source=wine_steps.sh
source "$here/wine_steps.sh" || exit 1

require_wine_programs "$sim_exe" "build the Linux tree first"
wine_e2e_begin psxpad-wine-e2e 240

# Hang-up after this many polls (12 s at 200 ms): after the shape checks, with room to spare.
hangup_after=60
port_name=COM7

step "starting Xvfb and a fresh wine machine"
wine_session_start "$work" || fail "cannot start the wine session"
echo "  display $DISPLAY, prefix $WINEPREFIX"

first_data3=149 # Select, right stick, up, left
first_data4=42  # R2, R1, circle
step "starting psxpad-sim, hanging up after $hangup_after polls and coming back after 1 s"
start_device_as_com "$port_name" "$sim_exe" --folder "$work/ports" --name psxpad-wine \
    --report "115,90,$first_data3,$first_data4,128,128,128,128" --log "$work/polls.log" \
    --hangup-after "$hangup_after" --reannounce-ms 1000

step "starting psxpad.exe"
start_wine_app psxpad

step "choosing the last port of ComboBox1's list ($port_name after wine's own COM1), Kapcsolat"
session_connect || fail "connecting failed"
echo "  monitor window at $monitor_x,$monitor_y, ${monitor_w}x$monitor_h"
# Under wine the pseudo-terminal may be held by the wineserver rather than the program.
wait_until 10 file_has_line "$work/sim.out" "port opened by pid" ||
    fail "psxpad.exe did not open $port_name; see sim.out"

step "checking every shape for the first report"
every_shape_shows first "$first_data3" "$first_data4" 10

step "pressing and releasing every button in the simulator"
toggle_every_button 115,90 "$first_data3" "$first_data4" 10

# The windows titled like the program: its error reports.
report_windows() { xdotool search --onlyvisible --name '^psxpad$' 2> /dev/null; }
report_is_open() { [[ -n $(report_windows) ]]; }

report_is_open && fail "an error report is open while the device answers"
step "waiting for the simulator to hang up"
wait_until 40 file_has_line "$work/sim.out" "hung up" || fail "the simulator did not hang up; see sim.out"
wait_until 20 report_is_open || fail "no error report after the device went away"
reports=$(report_windows | wc -l)
((reports == 1)) || fail "$reports error reports open at once"
report=$(report_windows)
# A click gives the box the keyboard (there is no window manager to do it); Ctrl+C copies its
# words, which are read back through the Windows clipboard. Tried again while the box is slow to
# take the keyboard.
copy_report() {
    xdotool mousemove --window "$report" 20 20 click 1
    xdotool key ctrl+c
    sleep 0.3
    wine "$clipboard_exe" > "$work/report.txt" 2>> "$work/clipboard.err"
    grep -q "function failed" "$work/report.txt"
}
wait_until 20 copy_report || fail "the error report's words could not be copied; see report.txt"
grep -q "ReadFile function failed" "$work/report.txt" ||
    fail "the error report does not say 'ReadFile function failed'; see report.txt"
grep -q "Press OK to ignore" "$work/report.txt" || fail "the error report lacks its OK/Cancel advice"
step "the report says: $(grep -m1 ReadFile "$work/report.txt" | tr -d '\r')"
# The poll timer goes on while the report is open and takes the device up again when it returns:
# the report is answered once that has happened, which is the case this run tests. On a busy
# machine the return now and then came after the test's answer; a second report then followed
# at once, which wine left undrawn in front of the monitor window, black where the first had been.
step "waiting, with the report open, for the device to come back and the polling to resume"
wait_until 20 file_has_line "$work/sim.out" "port reopened as" || fail "the simulator did not come back"
opened() { (($(grep -c "port opened by pid" "$work/sim.out") >= 2)); }
wait_until 30 opened || fail "psxpad.exe did not reopen $port_name after the device came back"
polls_then=$(wc -l < "$work/polls.log")
# shellcheck disable=SC2016  # evaluated by wait_until
wait_until 10 eval '(($(wc -l < "$work/polls.log") >= polls_then + 5))' ||
    fail "polling did not resume after the device came back"

# The clipboard reader is a wine process of its own, whose start now and then takes the keyboard
# from the box: Return then reaches nothing. The box is given the keyboard again first, and
# while it stays open, again.
close_report() {
    report_is_open || return 0
    xdotool mousemove --window "$report" 20 20 click 1
    xdotool key Return
    sleep 0.5
    ! report_is_open
}
step "answering the report with OK"
wait_until 10 close_report || fail "the error report did not close on Return (OK)"

# Wine now and then leaves the area that the closed report uncovered unpainted (black) for good:
# nothing on the monitor window changes, so nothing asks it to paint there again. An X window put
# over the monitor window and taken away makes the X server ask for the area anew, as a window
# manager's would; each time is logged.
repaint_monitor() {
    local logo
    xlogo -geometry "${monitor_w}x${monitor_h}+${monitor_x}+${monitor_y}" > /dev/null 2>&1 &
    logo=$!
    sleep 0.5
    stop_process "$logo"
}
repaints=0
shapes_match_or_repaint() {
    shapes_match && return 0
    ((repaints < 3)) || return 1
    repaints=$((repaints + 1))
    echo "  not painted after the report closed (${mismatches[*]}): covering and uncovering the window"
    repaint_monitor
    return 1
}
# Every X window of the screen, mapped or not, with its name and place: a window that covers the
# monitor window without being drawn shows here.
list_windows() {
    local id visible
    visible=" $(xdotool search --onlyvisible --name '' 2> /dev/null | tr '\n' ' ') "
    for id in $(xdotool search --name '' 2> /dev/null); do
        printf '%s %s "%s" %s\n' "$id" "$([[ $visible == *" $id "* ]] && echo mapped || echo unmapped)" \
            "$(xdotool getwindowname "$id" 2> /dev/null)" \
            "$(xdotool getwindowgeometry "$id" 2> /dev/null | sed -n 's/^ *//p' | tr '\n' ' ')"
    done
}
if ! screen_until back 10 shapes_match_or_repaint; then
    list_windows > "$work/windows.txt"
    fail "the monitor window shows no answers after the return; see back.png and windows.txt"
fi
sleep 2
report_is_open && fail "a second error report appeared after the device came back"
echo "  $(($(wc -l < "$work/polls.log") - polls_then)) polls since the return, one report in all"

leave_and_time 20
port_closed_by_app 10
no_window_manager_waits psxpad

step "passed"
result=0
