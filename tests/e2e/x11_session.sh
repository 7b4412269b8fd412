# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034,SC2016,SC2154
# Bash functions that run psxpad against psxpad-sim on a private Xvfb screen, driven the way a
# person drives it: through the mouse and keyboard. Sourced by the end-to-end test and by
# scripts/screenshots.
#
# The caller sets `work` (an empty folder for logs and pictures) and calls session_cleanup from
# its EXIT trap. Every process started here is remembered by its id and ended by that id.
#
# The functions that find and click psxpad's windows read their titles and the places of their
# widgets from window_facts.sh, which the build writes from the forms: the caller reads it first
# with session_load_facts.

# Sources the window facts that PSXPAD_WINDOW_FACTS names (CMake gives the tests its path).
session_load_facts() {
    if [[ ! -r ${PSXPAD_WINDOW_FACTS:-} ]]; then
        session_log "no window facts at '${PSXPAD_WINDOW_FACTS:-}' (PSXPAD_WINDOW_FACTS, written" \
            "by the build into tools/window_facts/window_facts.sh)"
        return 1
    fi
    # shellcheck source=/dev/null
    source "$PSXPAD_WINDOW_FACTS"
}

# The centre of a widget's box ("left top width height"), as "x y".
box_centre() {
    local left top width height
    read -r left top width height <<< "$1"
    echo "$((left + width / 2)) $((top + height / 2))"
}
# The arrow of a combo box's box: at its right end, where a click opens the list.
box_arrow() {
    local left top width height
    read -r left top width height <<< "$1"
    echo "$((left + width - 8)) $((top + height / 2))"
}

SCREEN_WIDTH=1280
SCREEN_HEIGHT=1024

xvfb_pid=
# A program that runs on the X server and draws for others, such as a nested compositor: ended
# after the programs and before the X server.
nested_pid=
sim_pid=
sim_keys_fd=
app_pid=

session_log() { printf '%s\n' "$*" >&2; }

# Prints the names of the tools below that cannot be found; empty when all are there.
session_missing_tools() {
    local tool missing=()
    for tool in Xvfb xdotool xwd convert script mkfifo timeout; do
        command -v "$tool" > /dev/null 2>&1 || missing+=("$tool")
    done
    printf '%s' "${missing[*]}"
}

# Microseconds of the wall clock. SECONDS counts whole seconds, which would cut a wait of N s
# to anything between N - 1 and N.
now_us() { echo "${EPOCHREALTIME/[.,]/}"; }

# Waits up to $1 seconds for the command that follows to succeed, trying every 50 ms. A miss is
# logged with the time waited, so that a slow machine's misses can be told from a hang.
wait_until() {
    local limit=$1 begun
    begun=$(now_us)
    shift
    until "$@"; do
        if (($(now_us) - begun >= limit * 1000000)); then
            session_log "deadline missed: $* (${limit} s allowed, $((($(now_us) - begun) / 1000)) ms waited)"
            return 1
        fi
        sleep 0.05
    done
}

file_has_line() { [[ -s $1 ]] && grep -q -- "$2" "$1"; }

# Prints the first visible window that xdotool search finds with the options after $1, trying
# for up to $1 seconds. xdotool's own --sync gives up at the first X error, which a window
# destroyed during the search causes (wine makes and destroys several as a program starts).
await_window() {
    local limit=$1
    shift
    awaited_window=
    wait_until "$limit" search_window "$@" && printf '%s\n' "$awaited_window"
}
search_window() {
    awaited_window=$(xdotool search --onlyvisible "$@" 2> /dev/null | head -n 1)
    [[ -n $awaited_window ]]
}

# Starts Xvfb on a display number it picks itself and exports DISPLAY; a private runtime folder
# keeps the simulated port folder, and anything else Qt puts there, to this run.
session_start_x() {
    : "${work:?the caller sets work}"
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -m 0700 "$XDG_RUNTIME_DIR"
    Xvfb -displayfd 3 -screen 0 "${SCREEN_WIDTH}x${SCREEN_HEIGHT}x24" -nolisten tcp -noreset \
        3> "$work/display" > "$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    if ! wait_until 10 test -s "$work/display"; then
        session_log "Xvfb did not report a display number; see $work/xvfb.log"
        return 1
    fi
    DISPLAY=":$(head -n 1 "$work/display")"
    export DISPLAY
    export QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME
    wait_until 10 xdotool getmouselocation > /dev/null 2>&1
}

# Starts the simulator behind a pseudo-terminal made by script(1), so that its key controls are
# live; the keys are written into a FIFO that script reads as its input. Stdout and stderr of the
# simulator both arrive in $work/sim.out, with CR LF line ends. Sets sim_port.
#   session_start_sim SIM_EXE [sim arguments...]
session_start_sim() {
    local exe=$1 ; shift
    local command
    command=$(printf '%q ' "$exe" "$@")
    mkfifo "$work/sim.keys"
    exec {sim_keys_fd}<> "$work/sim.keys"
    SHELL=/bin/bash script -qfec "$command" /dev/null <&"$sim_keys_fd" > "$work/sim.out" 2>&1 &
    sim_pid=$!
    if ! wait_until 10 file_has_line "$work/sim.out" $'\r'; then
        session_log "psxpad-sim announced no port; see $work/sim.out"
        return 1
    fi
    sim_port=$(head -n 1 "$work/sim.out" | tr -d '\r')
    if [[ ! -e $sim_port ]]; then
        session_log "psxpad-sim's port '$sim_port' does not exist"
        return 1
    fi
}

# Sends key bytes (printf %b escapes) to the simulator, as if typed at its terminal.
sim_keys() { printf '%b' "$1" >&"$sim_keys_fd"; }

# Starts psxpad (the program $1, its arguments after it) and waits for its connection window;
# sets connect_win.
session_start_app() {
    "$@" > "$work/psxpad.out" 2> "$work/psxpad.err" &
    app_pid=$!
    connect_win=$(await_window 15 --name "^${CONNECT_TITLE}\$")
    if [[ -z $connect_win ]]; then
        session_log "the connection window did not appear; see $work/psxpad.err"
        return 1
    fi
}

# The mapped windows of psxpad other than its named ones: the combo box's drop-down list.
popup_windows() {
    local id name
    for id in $(xdotool search --onlyvisible --pid "$app_pid" 2> /dev/null); do
        name=$(xdotool getwindowname "$id" 2> /dev/null)
        [[ $name == "$CONNECT_TITLE" || $name == "$MONITOR_TITLE" ]] || printf '%s\n' "$id"
    done
}
popup_is_open() { [[ -n $(popup_windows) ]]; }
popup_is_closed() { [[ -z $(popup_windows) ]]; }

# Opens ComboBox1's list with a click on its arrow and picks its last item, where the simulated
# ports follow the system's ports; then presses Kapcsolat and waits for the monitor window.
# Sets monitor_win, monitor_x and monitor_y (the client area's top left on the screen: with no
# window manager there is no frame around it).
session_connect() {
    # shellcheck disable=SC2046
    xdotool mousemove --window "$connect_win" $(box_arrow "${form1_box[ComboBox1]}") click 1
    if ! wait_until 5 popup_is_open; then
        session_log "ComboBox1's list did not open"
        return 1
    fi
    xdotool key End Return
    if ! wait_until 5 popup_is_closed; then
        session_log "ComboBox1's list did not close after Return"
        return 1
    fi
    # shellcheck disable=SC2046
    xdotool mousemove --window "$connect_win" $(box_centre "${form1_box[Button1]}") click 1
    session_await_monitor
}

# Types the port $1 into ComboBox1 as soon as the connection window is up, without clicking
# anywhere, then Tab to Kapcsolat and Space presses it: the start text must give way to the first
# key. Sets what session_connect sets.
session_connect_by_typing() {
    xdotool type --delay 20 -- "$1"
    xdotool key Tab space
    session_await_monitor
}

# Waits for the monitor window after Kapcsolat; sets monitor_win, monitor_x, monitor_y,
# monitor_w and monitor_h.
session_await_monitor() {
    monitor_win=$(await_window 15 --name "^${MONITOR_TITLE}\$")
    if [[ -z $monitor_win ]]; then
        session_log "the monitor window did not appear after Kapcsolat"
        return 1
    fi
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$monitor_win")
    monitor_x=$(sed -n 's/^X=//p' <<< "$geometry")
    monitor_y=$(sed -n 's/^Y=//p' <<< "$geometry")
    monitor_w=$(sed -n 's/^WIDTH=//p' <<< "$geometry")
    monitor_h=$(sed -n 's/^HEIGHT=//p' <<< "$geometry")
}

# Writes the whole screen as PNG to $1.
screenshot_root() {
    xwd -root -silent | convert xwd:- "png:$1"
}

# Presses Kilép and confirms the information box with Return. Returns psxpad's exit code, or 124
# when it is still running $1 seconds later. The box is looked for among psxpad's windows by its
# title: xdotool's search matches any of its conditions unless told --all, and then took the
# connection window for the box, so that Return went out before the box was up.
session_exit_app() {
    local limit=$1 info
    # shellcheck disable=SC2046
    xdotool mousemove --window "$monitor_win" $(box_centre "${form2_box[Button1]}") click 1
    info=$(await_window 10 --all --pid "$app_pid" --name '^Information$')
    if [[ -z $info ]]; then
        session_log "no information box after Kilép"
        return 125
    fi
    xdotool key Return
    if ! wait_until "$limit" eval '! kill -0 "$app_pid" 2> /dev/null'; then
        return 124
    fi
    local code=0
    wait "$app_pid" || code=$?
    app_pid=
    return "$code"
}

# Ends, by id, whatever is still running; bounded, so a stuck process cannot hang the caller.
stop_process() {
    local pid=$1
    [[ -n $pid ]] && kill -0 "$pid" 2> /dev/null || return 0
    kill -TERM "$pid" 2> /dev/null
    wait_until 5 eval '! kill -0 "$pid" 2> /dev/null' || kill -KILL "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null || true
}

session_cleanup() {
    stop_process "$app_pid"
    app_pid=
    if [[ -n $sim_pid ]] && kill -0 "$sim_pid" 2> /dev/null; then
        # Ctrl-D is the simulator's own quit key; it then withdraws its port link.
        sim_keys '\004' 2> /dev/null || true
        wait_until 3 eval '! kill -0 "$sim_pid" 2> /dev/null' || true
    fi
    stop_process "$sim_pid"
    sim_pid=
    if [[ -n $sim_keys_fd ]]; then
        exec {sim_keys_fd}>&-
        sim_keys_fd=
    fi
    stop_process "$nested_pid"
    nested_pid=
    stop_process "$xvfb_pid"
    xvfb_pid=
}
