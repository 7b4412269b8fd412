# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034,SC2154
# Bash functions that run psxpad natively on Wayland, in weston nested in the Xvfb screen of
# x11_session.sh: xdotool drives weston's input there, and the X screen is weston's output. The
# compositor places the windows itself and tells no client where, so they are found on the
# screenshot: the background is black, and a window is a patch of the size its client area and
# the toolkit's own frame make. Sourced after monitor_window.sh.

wayland_socket=psxpad-e2e-wayland

# Prints the name of weston when it cannot be found; empty when it is there.
wayland_missing_tools() {
    command -v weston > /dev/null 2>&1 || printf 'weston'
}

# Starts weston on the X display, as a window that covers the screen, with a black background,
# no panel and no animations; sets and exports WAYLAND_DISPLAY, for the shell only.
session_start_weston() {
    cat > "$work/weston.ini" << 'INI'
[core]
idle-time=0
[shell]
background-color=0xff000000
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
INI
    weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman \
        --socket="$wayland_socket" --width="$SCREEN_WIDTH" --height="$SCREEN_HEIGHT" \
        --idle-time=0 --log="$work/weston.log" > /dev/null 2>&1 &
    nested_pid=$!
    if ! wait_until 10 test -S "$XDG_RUNTIME_DIR/$wayland_socket"; then
        session_log "weston made no socket; see $work/weston.log"
        return 1
    fi
    if ! wait_until 10 file_has_line "$work/weston.log" "weston-desktop-shell"; then
        session_log "weston did not start its shell; see $work/weston.log"
        return 1
    fi
    # Weston turns X pointer motion into relative steps from its own start at 0,0.
    xdotool mousemove 0 0
    export WAYLAND_DISPLAY=$wayland_socket
}

# Starts psxpad with no X display to fall back on, so that it must choose Wayland itself.
session_start_wayland_app() {
    env -u DISPLAY -u QT_QPA_PLATFORM "$1" > "$work/psxpad.out" 2> "$work/psxpad.err" &
    app_pid=$!
}

# Finds on screenshot $1 a window whose client area is $2 x $3 and sets found_x and found_y to
# that area's top left. The frame that the toolkit draws is as wide on the left, right and bottom
# and has the title bar on top.
find_window() {
    local png=$1 client_w=$2 client_h=$3 box w h x y side top
    found_x='' found_y=''
    while read -r box; do
        [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || continue
        w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
        ((w >= client_w && (w - client_w) % 2 == 0)) || continue
        side=$(((w - client_w) / 2))
        top=$((h - client_h - side))
        ((side <= 10 && top >= 10 && top <= 60)) || continue
        found_x=$((x + side)) found_y=$((y + top))
        return 0
    done < <(convert "$png" -threshold 0 -define connected-components:verbose=true \
        -define connected-components:area-threshold=2000 -connected-components 4 null: |
        awk 'NR > 1 && $NF == "srgb(255,255,255)" { print $2 }')
    return 1
}

# Takes screenshots until a window with a client area of $3 x $4 is on one, for at most $2
# seconds; the last one stays in $work/$1.png. Sets found_x and found_y.
screen_window() {
    local png=$work/$1.png deadline=$((SECONDS + $2))
    while :; do
        screenshot_root "$png" && find_window "$png" "$3" "$4" && return 0
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The number of pixels that differ between two screenshots once the rectangles given as
# "x,y,w,h" are blanked in both.
differing_pixels() {
    local a=$1 b=$2 rect x y w h blank=()
    shift 2
    for rect in "$@"; do
        IFS=, read -r x y w h <<< "$rect"
        blank+=(-draw "rectangle $x,$y,$((x + w - 1)),$((y + h - 1))")
    done
    convert "$a" -fill black "${blank[@]}" "$work/blanked-a.png" &&
        convert "$b" -fill black "${blank[@]}" "$work/blanked-b.png" || return 1
    compare -metric AE "$work/blanked-a.png" "$work/blanked-b.png" null: 2>&1
    rm -f "$work/blanked-a.png" "$work/blanked-b.png"
}

# The number of pixels that differ between two screenshots inside the rectangle "x,y,w,h".
differing_pixels_in() {
    local x y w h
    IFS=, read -r x y w h <<< "$3"
    convert "$1" -crop "${w}x$h+$x+$y" +repage "$work/crop-a.png" &&
        convert "$2" -crop "${w}x$h+$x+$y" +repage "$work/crop-b.png" || return 1
    compare -metric AE "$work/crop-a.png" "$work/crop-b.png" null: 2>&1
    rm -f "$work/crop-a.png" "$work/crop-b.png"
}

# Whether the screen now differs from screenshot $1 in more than $2 pixels outside the
# rectangles that follow; the screenshot stays in $work/changed.png.
screen_changed() {
    local since=$1 threshold=$2 n
    shift 2
    screenshot_root "$work/changed.png" || return 1
    n=$(differing_pixels "$since" "$work/changed.png" "$@")
    [[ $n =~ ^[0-9]+$ ]] && ((n > threshold))
}

# The pointer waits in the screen's corner, where its arrow shows least and touches no window.
park_pointer() { xdotool mousemove $((SCREEN_WIDTH - 1)) $((SCREEN_HEIGHT - 1)); }
# Clicks at the point "x y" of the client area of the window whose client area is at $1,$2.
click_at() {
    local x y
    read -r x y <<< "$3"
    xdotool mousemove $(($1 + x)) $(($2 + y)) click 1
}

# Whether ComboBox1's list has dropped down over list_area since closed.png.
list_open() {
    local n
    screenshot_root "$work/list.png" || return 1
    n=$(differing_pixels_in "$work/closed.png" "$work/list.png" "$list_area")
    [[ $n =~ ^[0-9]+$ ]] && ((n > 300))
}

# Finds the connection window of the psxpad just started, picks the last item of ComboBox1's
# list, the simulator's port, and presses Kapcsolat. Sets connect_x and connect_y.
wayland_connect_through_list() {
    local left top width height
    read -r _ _ width height <<< "${form1_box[TForm1]}"
    screen_window connection 15 "$width" "$height" ||
        fail "the connection window did not appear; see connection.png and psxpad.err"
    connect_x=$found_x connect_y=$found_y
    echo "  connection window's client area at $connect_x,$connect_y"
    step "opening the port list and picking its last item, the simulator's port"
    # The list drops down below the box; before it does, that area is the window's own.
    read -r left top width height <<< "${form1_box[ComboBox1]}"
    list_area="$((connect_x + left)),$((connect_y + top + height + 1)),$((2 * width)),30"
    screenshot_root "$work/closed.png"
    click_at "$connect_x" "$connect_y" "$(box_arrow "${form1_box[ComboBox1]}")"
    park_pointer
    wait_until 5 list_open || fail "the port list did not drop down; see list.png"
    xdotool key End Return
    wait_until 5 eval '! list_open' || fail "the port list did not close after Return; see list.png"
    step "pressing Kapcsolat"
    click_at "$connect_x" "$connect_y" "$(box_centre "${form1_box[Button1]}")"
    park_pointer
}
