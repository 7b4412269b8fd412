# SPDX-License-Identifier: MIT
# shellcheck shell=bash disable=SC2034,SC2154
# The pad window as the end-to-end tests read it off the screen. The caller sets pad_x and
# pad_y (the client area's top left) before it reads. Sourced after monitor_window.sh, whose
# window facts give PAD_TITLE and the places of the pad window's widgets (form3_box).

read -r _ _ PAD_CLIENT_W PAD_CLIENT_H <<< "${form3_box[TForm3]}"
# The pad window's parts, in client coordinates: the first gauge row, the rows' pitch, the
# gauge's inner width (its frame excluded, as the bar paints it) and the number beside it; the
# pad's kind, the large motor's slider and the small motor's box.
read -r gauge_left gauge_top _ gauge_height <<< "${form3_box[rightPressureBar]}"
read -r _ gauge_pitch _ <<< "${form3_box[leftPressureBar]}"
gauge_pitch=$((gauge_pitch - gauge_top))
gauge_inner=232
number_left=$((gauge_left + 234)) number_width=28
kind_box=${form3_box[kindBox]}
read -r slider_left slider_top _ slider_height <<< "${form3_box[largeMotorSlider]}"
read -r small_box_x small_box_y _ <<< "${form3_box[smallMotorBox]}"
small_box_x=$((small_box_x + 8)) small_box_y=$((small_box_y + 8))

# The last pixel of gauge row $2 in screenshot $1 that is not white: the value's end, 0 for none.
gauge_end() {
    local y=$((pad_y + gauge_top + gauge_pitch * $2 + gauge_height / 2))
    convert "$1" -crop "${gauge_inner}x1+$((pad_x + gauge_left + 1))+$y" -depth 8 rgb:- |
        od -An -v -tu1 | awk '{ for (i = 1; i <= NF; i++) a[n++] = $i }
            END { r = 0; for (p = 0; p < n / 3; p++)
                    if (!(a[3*p] >= 230 && a[3*p+1] >= 230 && a[3*p+2] >= 230)) r = p + 1
                  print r }'
}
# Where the gauge ends for value $1: its fill, or the two pixels of the lightest and hardest
# press marks, which stay inside the frame.
gauge_end_for() {
    local end=$((($1 * gauge_inner + 127) / 255))
    (($1 == 0 || end >= 2)) || end=2
    echo "$end"
}
crop_sum() { convert "$1" -crop "$2" -depth 8 rgb:- | md5sum | cut -c1-12; }

