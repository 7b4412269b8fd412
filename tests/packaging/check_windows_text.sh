#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake/windows_text.pl, which lays out the Windows packages' texts, on small texts whose right
# layout is known: one case a line of the table below, each the tool's options, the text given
# and the text it must give (\n for a line end in both; the output's line ends are CR LF).
#   check_windows_text.sh WINDOWS_TEXT_PL WORK_DIR
set -uo pipefail
tool=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
failures=0

long_prose="The uninstaller removes the files it installed and then the folder, only if nothing else is left in it."
# Its backslashes doubled: the table's texts are read with printf %b.
long_command='  "C:\\Program Files (x86)\\Arduino\\hardware\\tools\\avr\\bin\\avrdude.exe" -C "C:\\Program Files (x86)\\Arduino\\hardware\\tools\\avr\\etc\\avrdude.conf" -p atmega328p'
# 80 characters with one of two bytes: the box counts characters, not bytes.
eighty_accented="Kilép $(printf 'x%.0s' {1..74})"
# 81 characters: one too many for the box.
forty_a=$(printf 'a%.0s' {1..40})
forty_b=$(printf 'b%.0s' {1..40})
url="see https://snapshot.debian.org/package/qt6-base/6.4.2+dfsg-10/$(printf 'y%.0s' {1..40}) there"

# name | options | input | expected
cases=(
    "line ends only|--prose|one\ntwo\n|one\ntwo\n"
    "a last line without its end gets one|--prose|one\ntwo|one\ntwo\n"
    "CR LF given, CR LF kept, not doubled|--wrap|one\r\ntwo\r\n|one\ntwo\n"
    "prose broken at the last space that fits|--wrap|$long_prose\n|The uninstaller removes the files it installed and then the folder, only if\nnothing else is left in it.\n"
    "an indented line keeps its indentation|--wrap|    $long_prose\n|    The uninstaller removes the files it installed and then the folder, only if\n    nothing else is left in it.\n"
    "a readme's command stays whole|--prose|$long_command\n|$long_command\n"
    "a readme's prose is broken|--prose|$long_prose\n|The uninstaller removes the files it installed and then the folder, only if\nnothing else is left in it.\n"
    "80 characters in 81 bytes fit|--wrap|$eighty_accented\n|$eighty_accented\n"
    "81 characters do not|--wrap|$forty_a $forty_b\n|$forty_a\n$forty_b\n"
    "a word longer than a line stays whole|--wrap|$url\n|see\nhttps://snapshot.debian.org/package/qt6-base/6.4.2+dfsg-10/$(printf 'y%.0s' {1..40})\nthere\n"
    "a paragraph reflowed, not past an indented line or a blank one|--wrap --reflow|one two\nthree\n  four\nfive\n\nsix\n|one two three\n  four\nfive\n\nsix\n"
)

index=0
for case in "${cases[@]}"; do
    IFS='|' read -r name options input expected <<< "$case"
    index=$((index + 1))
    file=$work/case-$index.txt
    printf '%b' "$input" > "$file"
    # shellcheck disable=SC2086  # the options are words
    if ! perl "$tool" $options "$file" 2> "$work/case-$index.err"; then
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
    perl "$tool" $options "$file"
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
