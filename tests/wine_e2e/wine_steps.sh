# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034,SC2154
# Steps the wine end-to-end tests share, on top of monitor_window.sh and wine_session.sh.

# Skips, or fails on CI, unless the screen tools and wine are there and the Linux device $1 is
# built ($2 says how to build it); fails unless the Windows build has psxpad.exe, which it puts
# in app_exe.
require_wine_programs() {
    local missing
    require_session_tools
    missing=$(wine_missing_tools)
    [[ -z $missing ]] || skip_or_fail "missing tools: $missing (install wine wine64)" \
        scripts/packages-windows.txt
    [[ -x $1 ]] || skip_or_fail "no Linux device at $1 ($2)"
    app_exe=$build_dir/bin/psxpad.exe
    [[ -f $app_exe ]] || fail "no $app_exe"
}

# e2e_begin for a wine machine: ending its wineserver, first, ends every Windows process of the
# run.
wine_e2e_begin() {
    e2e_begin "$@"
    trap 'wine_session_cleanup; e2e_finish' EXIT
}

# Starts the simulated device as start_device does, its port registered with wine as $1; the
# device's program and arguments follow.
start_device_as_com() {
    local port_name=$1
    shift
    start_device "$@"
    step "registering $sim_port as $port_name"
    wine_add_port "$port_name" "$sim_port" || fail "cannot register the port"
}

# Starts psxpad.exe ($app_exe) and waits for its connection window; its output goes to
# $work/$1.out and $1.err, with wine's word of every window it waited for in vain (the fixme
# messages of its event channel). Sets app_pid and connect_win.
start_wine_app() {
    WINEDEBUG=-all,fixme+event wine "$app_exe" > "$work/$1.out" 2> "$work/$1.err" &
    app_pid=$!
    connect_win=$(await_window 60 --name "^${CONNECT_TITLE}\$")
    [[ -n $connect_win ]] || fail "the connection window did not appear; see $1.err"
}

# Fails when wine, running psxpad.exe (its output in $work/$1.err), waited in vain for a window
# manager to take note of a window shown or hidden: 2 s each, which no desktop costs, and which
# would hide in the test's timings what the program itself takes.
no_window_manager_waits() {
    local waits
    waits=$(grep -c 'wait_for_withdrawn_state' "$work/$1.err")
    ((waits == 0)) || fail "wine waited $waits times for a window manager's WM_STATE (2 s each); see $1.err"
}

# Presses Kilép and confirms as leave_through_kilep does, and says how long psxpad.exe took to
# end after that: port closed and windows gone.
leave_and_time() {
    local begun
    begun=$(now_us)
    leave_through_kilep "$1"
    echo "  psxpad.exe ended $((($(now_us) - begun) / 1000)) ms after Kilép was pressed"
}
