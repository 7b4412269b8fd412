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
# $work/$1.out and $1.err. Sets app_pid and connect_win.
start_wine_app() {
    wine "$app_exe" > "$work/$1.out" 2> "$work/$1.err" &
    app_pid=$!
    connect_win=$(await_window 60 --name "^${CONNECT_TITLE}\$")
    [[ -n $connect_win ]] || fail "the connection window did not appear; see $1.err"
}
