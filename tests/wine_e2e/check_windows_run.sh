#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `scripts/windows --run` as the README gives it: on a private Xvfb, with a wine prefix of the
# test's own, it must bring up psxpad.exe against psxpad-sim on COM7, and connecting there from
# the keyboard must show the monitor window. Ending wine ends the script.
#   check_windows_run.sh SOURCE_DIR ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

source_dir=${1:?source folder}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../e2e/monitor_window.sh
source "$here/../e2e/monitor_window.sh" "$source_dir/build-windows" "${2:?artifact folder}" || exit 1
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$here/wine_session.sh" || exit 1

require_session_tools
missing_tools=$(wine_missing_tools)
[[ -z $missing_tools ]] || skip_or_fail "missing tools: $missing_tools (install wine wine64)" \
    scripts/packages-windows.txt

e2e_begin psxpad-windows-run 280
run_pid=
stop_run() {
    if [[ -n ${WINEPREFIX:-} ]]; then
        timeout 20 wineserver -k > /dev/null 2>&1
    fi
    stop_process "$run_pid"
}
trap 'stop_run; e2e_finish' EXIT

start_screen
export PSXPAD_WINE_PREFIX=$work/wine-run
step "scripts/windows --run"
"$source_dir/scripts/windows" --run < /dev/null > "$work/run.out" 2>&1 &
run_pid=$!
connect_win=$(await_window 240 --name "^${CONNECT_TITLE}\$")
[[ -n $connect_win ]] || fail "psxpad.exe's connection window did not appear; see run.out"
grep -q 'is on COM7' "$work/run.out" || fail "scripts/windows --run did not say where the simulator is"
export WINEPREFIX=$PSXPAD_WINE_PREFIX

step "connecting to COM7 from the keyboard"
xdotool mousemove --window "$connect_win" 5 5
sleep 0.5
session_connect_by_typing COM7 || fail "Kapcsolat on COM7 showed no monitor window"

step "ending wine: the script ends"
timeout 20 wineserver -k
# shellcheck disable=SC2016  # expanded by eval
wait_until 20 eval '! kill -0 "$run_pid" 2> /dev/null' || fail "scripts/windows --run still runs after wine ended"
run_pid=
step "passed"
result=0
