#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Draws the adapter's wiring as SVG on stdout: the controller's plug on the left, the board's
# pins on the right, one wire per signal in the cable colour it usually has.
#   adapter/wiring/draw_wiring.sh > docs/adapter-wiring.svg
set -euo pipefail

# pin:signal:colour name:colour:board pin (empty: not connected):note
wires=(
    "1:DATA:brown:#8b4513:D12 (MISO):pad to board, 10 kΩ pull-up to 3.3 V"
    "2:CMD:orange:#ff8c00:D11 (MOSI):board to pad"
    "3:Motors 7.2–9 V:grey:#909090::motors: 7.2–9 V"
    "4:GND:black:#000000:GND:"
    "5:VCC 3.3 V:red:#e00000:3.3V:the pad's supply, never 5 V"
    "6:ATT:yellow:#e6c200:D10 (SS):board to pad, low while talking"
    "7:CLK:blue:#1e50ff:D13 (SCK):board to pad, 125 to 500 kHz"
    "8:unused:white:#ffffff::"
    "9:ACK:green:#109010:D2 (INT0):pad to board, 10 kΩ pull-up to 3.3 V"
)

pin_y() { echo $((90 + ($1 - 1) * 44)); }
signal_of() {
    local entry
    for entry in "${wires[@]}"; do
        [[ ${entry%%:*} == "$1" ]] && { IFS=: read -r _ signal _ <<< "$entry"; echo "$signal"; }
    done
}

cat << 'HEAD'
<svg xmlns="http://www.w3.org/2000/svg" width="900" height="560" viewBox="0 0 900 560" font-family="DejaVu Sans, Liberation Sans, Arial, sans-serif" font-size="13">
<rect width="900" height="560" fill="#ffffff"/>
<text x="20" y="30" font-size="18" font-weight="bold">psxpad adapter: controller plug to ATmega328P board</text>
<text x="20" y="52" fill="#444">Plug pins numbered 1 to 9 as seen looking into the plug; colours are a common convention, trust the pin number.</text>
<rect x="40" y="66" width="150" height="396" rx="18" fill="#d8d8d8" stroke="#333" stroke-width="2"/>
<text x="115" y="486" text-anchor="middle" font-weight="bold">controller plug</text>
<rect x="640" y="66" width="230" height="396" rx="6" fill="#1f6f8b" stroke="#0d3b4a" stroke-width="2"/>
<text x="755" y="486" text-anchor="middle" font-weight="bold">Arduino Uno / Nano / Pro Mini</text>
<text x="755" y="504" text-anchor="middle" fill="#444">ATmega328P, 5 V, 16 MHz</text>
HEAD

for entry in "${wires[@]}"; do
    IFS=: read -r pin signal colour_name colour board note <<< "$entry"
    y=$(pin_y "$pin")
    printf '<rect x="58" y="%d" width="26" height="26" fill="#f5f5f5" stroke="#333"/>\n' $((y - 13))
    printf '<text x="71" y="%d" text-anchor="middle" font-weight="bold">%s</text>\n' $((y + 5)) "$pin"
    printf '<text x="94" y="%d">%s</text>\n' $((y + 5)) "$signal"
    if [[ -z $board ]]; then
        printf '<line x1="190" y1="%d" x2="250" y2="%d" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n' \
            "$y" "$y" "$colour"
        printf '<line x1="190" y1="%d" x2="250" y2="%d" stroke="#555" stroke-width="1" fill="none" stroke-dasharray="2 2"/>\n' \
            "$y" "$y"
        printf '<text x="262" y="%d" fill="#555">%s: not connected%s</text>\n' $((y + 5)) "$colour_name" "${note:+ ($note)}"
        continue
    fi
    # The white wire would vanish on the page without its outline.
    printf '<line x1="190" y1="%d" x2="640" y2="%d" stroke="#333" stroke-width="7" stroke-linecap="round"/>\n' "$y" "$y"
    printf '<line x1="190" y1="%d" x2="640" y2="%d" stroke="%s" stroke-width="5" stroke-linecap="round"/>\n' "$y" "$y" "$colour"
    printf '<rect x="640" y="%d" width="16" height="16" fill="#e8c060" stroke="#333"/>\n' $((y - 8))
    printf '<text x="664" y="%d" fill="#ffffff" font-weight="bold">%s</text>\n' $((y + 5)) "$board"
    [[ -n $note ]] && printf '<text x="262" y="%d" fill="#222">%s: %s</text>\n' $((y - 9)) "$colour_name" "$note"
done

# A pull-up: a resistor from the wire of one pin to the wire of another, with a dot where it
# joins each, its value written in the row of a pin whose wire stops short of it (a pin the
# board leaves unconnected), so that no wire runs through the text. The two open-collector lines, DATA and ACK, each have one to the 3.3 V wire, the
# parts list's two resistors.
pull_up() { # FROM_PIN TO_PIN X LABEL LABEL_PIN
    local from_y to_y x=$3 top bottom step side i points
    from_y=$(pin_y "$1")
    to_y=$(pin_y "$2")
    # Named, so that a test can hold the picture to the parts list.
    printf '<g data-pull-up="%s">\n' "$(signal_of "$1")"
    if ((from_y > to_y)); then
        top=$to_y to_y=$from_y from_y=$top
    fi
    printf '<circle cx="%d" cy="%d" r="4" fill="#000"/>\n' "$x" "$from_y"
    printf '<circle cx="%d" cy="%d" r="4" fill="#000"/>\n' "$x" "$to_y"
    top=$((from_y + 40))
    bottom=$((to_y - 40))
    printf '<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="#000" stroke-width="2"/>\n' "$x" "$from_y" "$x" "$top"
    printf '<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="#000" stroke-width="2"/>\n' "$x" "$bottom" "$x" "$to_y"
    points="$x,$top"
    step=$(((bottom - top) / 8))
    for i in 1 2 3 4 5 6 7; do
        side=$((i % 2 ? 8 : -8))
        points+=" $((x + side)),$((top + i * step))"
    done
    points+=" $x,$bottom"
    printf '<polyline points="%s" fill="none" stroke="#000" stroke-width="2"/>\n' "$points"
    printf '<text x="%d" y="%d" text-anchor="end">%s</text>\n' $((x - 14)) $(($(pin_y "$5") + 5)) "$4"
    printf '</g>\n'
}
pull_up 1 5 600 "10 kΩ" 3
pull_up 9 5 600 "10 kΩ" 8
printf '<text x="20" y="540" fill="#444">%s</text>\n' \
    "The firmware also turns on D12's and D2's internal pull-ups, so a board with no pad reads DATA high and answers 255s."
printf '</svg>\n'
