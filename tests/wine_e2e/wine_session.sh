# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034
# A private wine machine for the Windows tests: its own WINEPREFIX and its own Xvfb screen, so
# that runs beside each other (and the developer's own wine) never share a registry or a
# display. Sourced by the tests under wine and by scripts/windows --run.
#
#   wine_session_start DIR      prefix in DIR/prefix, Xvfb on a display of its own (DISPLAY is
#                               exported), wine's debug output off; returns once wine is ready
#   wine_add_port COMn PATH     PATH (a pseudo-terminal's link) becomes COMn, listed under
#                               HKLM\HARDWARE\DEVICEMAP\SERIALCOMM from the next wine start on
#   wine_session_cleanup        ends this prefix's wineserver and the Xvfb
#   wine_prefix_start PREFIX    only the prefix, on the display that is already there
#
# With PSXPAD_WINE_TEMPLATE naming a finished prefix (CTest makes one per run, the wine_prefix
# fixture), a new prefix is a copy of it rather than a wineboot of its own.
#
# With PSXPAD_WM_STATE_KEEPER naming the Linux build's wm_state_keeper (CTest gives every test
# under wine its path), the session's windows get the WM_STATE that a window manager would give
# them: wine waits up to 2 s for it on every window it shows or hides, and a desktop has one.
#
# The Xvfb comes from x11_session.sh of the Linux end-to-end tests, so a test may use that
# file's window and screenshot helpers on the same screen. Every process is ended by its id.

# shellcheck source-path=SCRIPTDIR source=../e2e/x11_session.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/x11_session.sh" || return 1

wine_session_dir=
wine_log_dir=
wm_state_keeper_pid=

# Prints the names of the tools a wine session needs that cannot be found; empty when all are.
wine_missing_tools() {
    local tool missing=()
    for tool in wine wineserver wineboot Xvfb xdotool; do
        command -v "$tool" > /dev/null 2>&1 || missing+=("$tool")
    done
    printf '%s' "${missing[*]}"
}

wine_session_start() {
    wine_session_dir=${1:?wine_session_start DIR}
    mkdir -p "$wine_session_dir"
    # x11_session.sh keeps its Xvfb's files, and the private runtime folder, in `work`.
    work=$wine_session_dir
    session_start_x || return 1
    wine_keep_wm_state || return 1
    wine_prefix_start "$wine_session_dir/prefix"
}

# Starts PSXPAD_WM_STATE_KEEPER on the session's screen, when it is set, and waits until it
# watches the screen.
wine_keep_wm_state() {
    local keeper=${PSXPAD_WM_STATE_KEEPER:-}
    [[ -n $keeper ]] || return 0
    if [[ ! -x $keeper ]]; then
        session_log "no $keeper (PSXPAD_WM_STATE_KEEPER): build the Linux tree first"
        return 1
    fi
    "$keeper" > "$wine_session_dir/wm_state_keeper.out" 2>&1 &
    wm_state_keeper_pid=$!
    if ! wait_until 10 file_has_line "$wine_session_dir/wm_state_keeper.out" '^ready$'; then
        session_log "wm_state_keeper did not start; see $wine_session_dir/wm_state_keeper.out"
        return 1
    fi
}

# Makes the wine prefix PREFIX (or reuses it when it is there) on the current DISPLAY.
wine_prefix_start() {
    export WINEPREFIX=$1
    export WINEDEBUG=-all
    # No Mono or Gecko installer dialogs at the first start: nothing here needs .NET or HTML.
    # No menu builder: it would copy Start-menu entries, icons and file types of the programs
    # installed in the prefix into the Linux desktop's menus in the user's home.
    export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
    wine_log_dir=${wine_session_dir:-$WINEPREFIX}
    mkdir -p "$wine_log_dir"
    if [[ ! -e $WINEPREFIX && -f ${PSXPAD_WINE_TEMPLATE:-}/system.reg ]]; then
        wine_prefix_copy "$PSXPAD_WINE_TEMPLATE" "$WINEPREFIX" && return 0
        session_log "could not copy the wine prefix $PSXPAD_WINE_TEMPLATE; making one"
        rm -rf "$WINEPREFIX"
    fi
    if ! wineboot --init > "$wine_log_dir/wineboot.log" 2>&1; then
        session_log "wineboot failed; see $wine_log_dir/wineboot.log"
        return 1
    fi
    # wineboot returns before its helpers have finished writing the registry.
    if ! timeout 60 wineserver -w; then
        session_log "wine's first start did not settle within 60 s"
        return 1
    fi
    [[ -f $WINEPREFIX/system.reg ]] || { session_log "wineboot made no registry in $WINEPREFIX"; return 1; }
}

# Copies the finished prefix TEMPLATE to PREFIX, which then starts at once: wine's first start in
# a new prefix costs about 10 s of wineboot. The DLL and program folders hold 650 MB that wine
# only reads: they are hard links to the template's files (copies when PREFIX is on another
# file system), and everything else, the registry above all, is a copy of its own.
wine_prefix_readonly_dirs=(drive_c/windows/system32 drive_c/windows/syswow64 drive_c/windows/winsxs)
wine_prefix_copy() {
    local template=$1 prefix=$2 dir excluded=()
    for dir in "${wine_prefix_readonly_dirs[@]}"; do excluded+=(--exclude="./$dir"); done
    mkdir -p "$prefix" || return 1
    tar -C "$template" "${excluded[@]}" -cf - . | tar -C "$prefix" -xf - || return 1
    for dir in "${wine_prefix_readonly_dirs[@]}"; do
        [[ -d $template/$dir ]] || continue
        cp -al "$template/$dir" "$prefix/$dir" 2> /dev/null && continue
        rm -rf "${prefix:?}/$dir"
        cp -a "$template/$dir" "$prefix/$dir" || return 1
    done
}

wine_add_port() {
    local name=${1:?wine_add_port COMn PATH} path=${2:?wine_add_port COMn PATH}
    # Wine points COM1 at the machine's own /dev/ttyS0 by itself; a test must never write there.
    if [[ ! $name =~ ^COM([0-9]+)$ ]] || ((BASH_REMATCH[1] < 2)); then
        session_log "wine_add_port: '$name' is not a COM port from COM2 up"
        return 1
    fi
    # Once seen beside other wine machines being made and removed: reg failing at once and saying
    # nothing. A second try, after the wineserver it may have met has gone, is said in the log.
    local try
    for try in 1 2; do
        wine reg add 'HKLM\Software\Wine\Ports' /v "$name" /t REG_SZ /d "$path" /f \
            >> "$wine_log_dir/wine-reg.log" 2>&1 && break
        echo "wine reg add: try $try failed with status $?" >> "$wine_log_dir/wine-reg.log"
        if ((try == 2)); then
            session_log "wine reg add failed; see $wine_log_dir/wine-reg.log"
            return 1
        fi
        timeout 20 wineserver -w > /dev/null 2>&1
        sleep 1
    done
    # The port list is made when the wineserver starts; the next wine start must be a new one.
    timeout 60 wineserver -w || { session_log "the wineserver did not end within 60 s"; return 1; }
}

wine_session_cleanup() {
    if [[ -n ${WINEPREFIX:-} && -d $WINEPREFIX ]]; then
        timeout 10 wineserver -k > /dev/null 2>&1 || true
        timeout 10 wineserver -w > /dev/null 2>&1 || true
    fi
    stop_process "$wm_state_keeper_pid"
    wm_state_keeper_pid=
    stop_process "$xvfb_pid"
    xvfb_pid=
}
