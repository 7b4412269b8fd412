#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake/windows_text.pl, which lays out the Windows packages' texts, on small texts whose right
# layout is known: each case the tool's options, the text given and the text it must give (the
# output's line ends are CR LF).
#   check_windows_text.sh WINDOWS_TEXT_PL WORK_DIR
set -uo pipefail
tool=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
failures=0

long_prose="The uninstaller removes the files it installed and then the folder, only if nothing else is left in it."
# Its backslashes doubled: the cases' texts are read with printf %b.
long_command='  "C:\\Program Files (x86)\\Arduino\\hardware\\tools\\avr\\bin\\avrdude.exe" -C "C:\\Program Files (x86)\\Arduino\\hardware\\tools\\avr\\etc\\avrdude.conf" -p atmega328p'
# 80 characters with one of two bytes: the box counts characters, not bytes.
eighty_accented="Kilép $(printf 'x%.0s' {1..74})"
# 81 characters: one too many for the box.
forty_a=$(printf 'a%.0s' {1..40})
forty_b=$(printf 'b%.0s' {1..40})
url="see https://snapshot.debian.org/package/qt6-base/6.4.2+dfsg-10/$(printf 'y%.0s' {1..40}) there"

# add_case NAME OPTIONS INPUT EXPECTED, the texts with \n for a line end (printf %b).
names=() options=() inputs=() outputs=()
add_case() { names+=("$1"); options+=("$2"); inputs+=("$3"); outputs+=("$4"); }
fence='```'
add_case "line ends only" "--prose" \
    "one\ntwo\n" \
    "one\ntwo\n"
add_case "a last line without its end gets one" "--prose" \
    "one\ntwo" \
    "one\ntwo\n"
add_case "CR LF given, CR LF kept, not doubled" "--wrap" \
    "one\r\ntwo\r\n" \
    "one\ntwo\n"
add_case "prose broken at the last space that fits" "--wrap" \
    "$long_prose\n" \
    "The uninstaller removes the files it installed and then the folder, only if\nnothing else is left in it.\n"
add_case "an indented line keeps its indentation" "--wrap" \
    "    $long_prose\n" \
    "    The uninstaller removes the files it installed and then the folder, only if\n    nothing else is left in it.\n"
add_case "a readme's command stays whole" "--prose" \
    "$long_command\n" \
    "$long_command\n"
add_case "a readme's prose is broken" "--prose" \
    "$long_prose\n" \
    "The uninstaller removes the files it installed and then the folder, only if\nnothing else is left in it.\n"
add_case "80 characters in 81 bytes fit" "--wrap" \
    "$eighty_accented\n" \
    "$eighty_accented\n"
add_case "81 characters do not" "--wrap" \
    "$forty_a $forty_b\n" \
    "$forty_a\n$forty_b\n"
add_case "a word longer than a line stays whole" "--wrap" \
    "$url\n" \
    "see\nhttps://snapshot.debian.org/package/qt6-base/6.4.2+dfsg-10/$(printf 'y%.0s' {1..40})\nthere\n"
add_case "a paragraph reflowed, not past an indented line or a blank one" "--wrap --reflow" \
    "one two\nthree\n  four\nfive\n\nsix\n" \
    "one two three\n  four\nfive\n\nsix\n"
add_case "Markdown: a paragraph joined and broken evenly" "--markdown" \
    "$forty_a\nshort\n$forty_b\n" \
    "$forty_a short\n$forty_b\n"
add_case "Markdown: a list item's lines under its text" "--markdown" \
    "- $forty_a $forty_b\n- next\n" \
    "- $forty_a\n  $forty_b\n- next\n"
add_case "Markdown: a numbered item too" "--markdown" \
    "12. $forty_a $forty_b\n" \
    "12. $forty_a\n    $forty_b\n"
add_case "Markdown: code indented by four spaces as written" "--markdown" \
    "text\n\n    $long_prose\n" \
    "text\n\n    $long_prose\n"
add_case "Markdown: a heading's underline ends its paragraph" "--markdown" \
    "Title\n=====\nbody\n" \
    "Title\n=====\nbody\n"
add_case "Markdown: fenced code, tables and headings as written" --markdown \
    "# $long_prose\n\n${fence}sh\n$long_prose\n$fence\n| $long_prose |\n" \
    "# $long_prose\n\n${fence}sh\n$long_prose\n$fence\n| $long_prose |\n"

index=0
for i in "${!names[@]}"; do
    name=${names[i]} input=${inputs[i]} expected=${outputs[i]}
    index=$((index + 1))
    file=$work/case-$index.txt
    printf '%b' "$input" > "$file"
    # shellcheck disable=SC2086  # the options are words
    if ! perl "$tool" ${options[i]} "$file" 2> "$work/case-$index.err"; then
        echo "FAIL: $name: the tool failed: $(cat "$work/case-$index.err")"
        failures=$((failures + 1))
        continue
    fi
    printf '%b' "$expected" | sed 's/$/\r/' > "$work/case-$index.expected"
    if ! cmp -s "$file" "$work/case-$index.expected"; then
        echo "FAIL: $name:"
        diff <(cat -A "$work/case-$index.expected") <(cat -A "$file") | sed 's/^/    /'
        failures=$((failures + 1))
        continue
    fi
    # A text laid out once is laid out: the packages may be made again from a staged folder.
    cp "$file" "$file.once"
    # shellcheck disable=SC2086
    perl "$tool" ${options[i]} "$file"
    cmp -s "$file" "$file.once" || {
        echo "FAIL: $name: a second run changed the text"
        failures=$((failures + 1))
    }
done

printf 'broken \xff byte\n' > "$work/not-utf8.txt"
if perl "$tool" --wrap "$work/not-utf8.txt" 2> /dev/null; then
    echo "FAIL: a text that is not UTF-8 was taken"
    failures=$((failures + 1))
fi

((failures == 0)) || exit 1
echo "PASS: $index layouts, each the same when laid out again; a text that is not UTF-8 refused"
