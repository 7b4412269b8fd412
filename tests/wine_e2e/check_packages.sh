#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The two Windows packages as a user gets them. The zip: exactly the programs, their DLLs and
# plugins in one folder, each program carrying its icon and version information, the licence of
# every program and DLL named in licenses\NOTICE.txt and there, the adapter's firmware in
# firmware\, every text with CR LF line ends and within 80 columns. SHA256SUMS beside them holds
# both packages' sums. The installer, under wine: a silent install puts the programs into
# Program Files with a Start-menu entry and an entry in Add/Remove Programs, with an uninstaller
# that names itself; the installed programs start and answer /? and --help wherever they are
# started from; a silent uninstall removes all three.
# Wine's exit codes say little here (a 32-bit installer "succeeds" without installing), so the
# checks are on files, registry values and windows.
#   check_packages.sh ZIP SETUP_EXE VERSION WINDOW_TEXTS_EXE ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
zip=${1:?zip} setup=${2:?setup.exe} version=${3:?version} window_texts_exe=${4:?window_texts.exe}
artifact_dir=${5:?artifact folder}
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$here/wine_session.sh" || exit 1
session_load_facts || exit 1
# shellcheck source-path=SCRIPTDIR source=../support/skip_or_fail.sh
source "$here/../support/skip_or_fail.sh" || exit 1

fail() {
    echo "FAIL: $*"
    exit 1
}
step() { printf '[%3ds] %s\n' "$SECONDS" "$*"; }

missing_tools=$(wine_missing_tools)
for tool in unzip sha256sum x86_64-w64-mingw32-objdump x86_64-w64-mingw32-windres; do
    command -v "$tool" > /dev/null 2>&1 || missing_tools+=" $tool"
done
[[ -z ${missing_tools// /} ]] || skip_or_fail "missing tools:$missing_tools" scripts/packages-windows.txt
[[ -f $zip && -f $setup ]] || fail "build the packages first (scripts/windows): no $zip or $setup"

work=$(mktemp -d "${TMPDIR:-/tmp}/psxpad-packages.XXXXXX")
chmod 0700 "$work"
result=1
finish() {
    wine_session_cleanup
    if ((result == 0)); then
        rm -rf "$work"
    else
        rm -rf "$artifact_dir" "$work/prefix" "$work/runtime"
        mkdir -p "$(dirname "$artifact_dir")"
        mv "$work" "$artifact_dir"
        echo "Logs kept in $artifact_dir"
    fi
    exit "$result"
}
trap finish EXIT
trap 'exit' INT TERM HUP

step "the zip holds the program folder and nothing else"
folder=psxpad-$version
binaries=$(unzip -Z1 "$zip" | grep -E '\.(exe|com|dll)$' | sort)
expected=$(printf '%s\n' "$folder/psxpad.exe" "$folder/psxpad.com" "$folder/psxpad-cli.exe" \
    "$folder/psxpad-report.exe" "$folder/Qt6Core.dll" "$folder/Qt6Gui.dll" \
    "$folder/Qt6Widgets.dll" "$folder/libstdc++-6.dll" "$folder/libgcc_s_seh-1.dll" \
    "$folder/libwinpthread-1.dll" "$folder/platforms/qwindows.dll" \
    "$folder/imageformats/qjpeg.dll" "$folder/styles/qwindowsvistastyle.dll" | sort)
listed=$(unzip -Z1 "$zip" | grep -v -e '/$' -e "^$folder/licenses/" -e "^$folder/firmware/" \
    -e "^$folder/docs/" -e "^$folder/README.txt\$" | sort)
if [[ $listed != "$expected" ]]; then
    diff <(echo "$expected") <(echo "$listed") | sed 's/^/  /'
    fail "the zip's files differ from the program folder (< expected, > in the zip)"
fi
unzip -q "$zip" -d "$work/zip" || fail "the zip does not unpack"

step "SHA256SUMS beside the packages holds the sums of both"
sums=$(dirname "$zip")/SHA256SUMS
[[ -f $sums ]] || fail "no SHA256SUMS beside the packages"
for package in "$zip" "$setup"; do
    grep -qE "^[0-9a-f]{64}  $(basename "$package")\$" "$sums" ||
        fail "SHA256SUMS has no line for $(basename "$package")"
done
(cd "$(dirname "$zip")" && sha256sum --quiet -c SHA256SUMS) > "$work/sha256sum.txt" 2>&1 ||
    fail "the packages do not match SHA256SUMS; see sha256sum.txt"

step "every program and DLL has its licence in licenses\\"
notice=$work/zip/$folder/licenses/NOTICE.txt
[[ -f $notice ]] || fail "the zip has no licenses/NOTICE.txt"
# "  File: NAME", then the texts on the indented lines under it: one "NAME -> texts" line each.
tr -d '\r' < "$notice" | awk '
    /^  File: / { if (name != "") print name " -> " texts; name = substr($0, 9); texts = ""; next }
    name != "" && /^      / { sub(/^ +/, ""); texts = texts (texts == "" ? "" : " ") $0; next }
    { if (name != "") print name " -> " texts; name = "" }
    END { if (name != "") print name " -> " texts }' > "$work/notice-entries.txt"
while IFS= read -r file; do
    relative=${file#"$folder"/}
    entry=$(grep -F "${relative//\//\\} -> " "$work/notice-entries.txt") ||
        fail "licenses\\NOTICE.txt has no licence entry for $relative"
    IFS=',;' read -ra texts <<< "${entry#* -> }"
    for text in "${texts[@]}"; do
        text=${text# }
        text=${text%% (*}
        text=${text//\\//}
        [[ -e $work/zip/$folder/licenses/$text ]] ||
            fail "licenses\\NOTICE.txt names licenses\\$text for $relative, which the zip lacks"
    done
done <<< "$binaries"
for text in psxpad-MIT.txt qt/LICENSES/LGPL-3.0-only.txt qt/LICENSES/GPL-3.0-only.txt \
    gcc-runtime/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt mingw-w64/debian-copyright.txt; do
    [[ -s $work/zip/$folder/licenses/$text ]] || fail "the zip lacks licenses/$text"
done
grep -q 'GCC Runtime Library Exception' "$work/zip/$folder/licenses/gcc-runtime/GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt" ||
    fail "the runtime library exception's file does not hold its text"
for said in "Qt [0-9]+\.[0-9]+\.[0-9]+" "source package" "qt6-base [0-9]" "configure .*-qt-libjpeg"; do
    # The notice as one line: its paragraphs are broken to the licence box's width.
    tr '\r\n' '  ' < "$notice" | grep -qE "$said" || fail "licenses\\NOTICE.txt does not say how Qt was built ($said)"
done
# The same words, whatever the line breaks and line ends.
same_words() { cmp -s <(tr -s ' \r\n\t' '\n' < "$1") <(tr -s ' \r\n\t' '\n' < "$2"); }
same_words "$work/zip/$folder/licenses/psxpad-MIT.txt" "$here/../../LICENSE" ||
    fail "licenses\\psxpad-MIT.txt is not psxpad's LICENSE"

step "the adapter's firmware is in firmware\\"
grep -q '^:00000001FF' "$work/zip/$folder/firmware/psxpad-adapter.hex" 2> /dev/null ||
    fail "the zip has no firmware/psxpad-adapter.hex that ends as an Intel HEX file does"
same_words "$work/zip/$folder/firmware/README-firmware.txt" "$here/../../adapter/README-firmware.txt" ||
    fail "the zip lacks the firmware's readme firmware/README-firmware.txt"
[[ -f $work/zip/$folder/firmware/psxpad-adapter/psxpad-adapter.ino &&
    -f $work/zip/$folder/firmware/psxpad-adapter/main.c ]] ||
    fail "the zip lacks the Arduino sketch firmware/psxpad-adapter/ with its sources"
step "the documents are text files a Windows user opens: README.txt and docs\\"
for document in README.txt docs/adapter.txt docs/protocol.txt docs/line-log.txt; do
    [[ -s $work/zip/$folder/$document ]] || fail "the zip lacks $document"
done
# Laid out again to 80 columns (below), so the words are the source's, not the lines.
same_words <(sed 's/\(README\|adapter\|protocol\|line-log\)\.md/\1.txt/g' "$here/../../README.md") \
    "$work/zip/$folder/README.txt" || fail "README.txt is not the README"
cmp -s "$work/zip/$folder/docs/adapter-wiring.svg" "$here/../../docs/adapter-wiring.svg" ||
    fail "the zip lacks the wiring picture docs/adapter-wiring.svg"
grep -q 'docs/adapter\.txt' "$work/zip/$folder/README.txt" ||
    fail "README.txt does not point at docs/adapter.txt"

step "every text ends its lines with CR LF and fits the installer's 80-column licence box"
# In characters, not bytes (Kilép, →). Licences and the notice throughout; the documents made
# from Markdown outside their code blocks and tables; the firmware's readme's prose, while its
# indented lines (tables, and commands to paste into a Command Prompt) stay as written.
# shellcheck disable=SC2016  # perl's, not the shell's
too_long='
    s/\r?\n\z//;
    if (/^\s*(```|~~~)/) { $fenced = !$fenced; next }
    next if length($_) <= 80;
    if ($kind eq "licence") { $n++ if /\S +\S/ }
    elsif ($kind eq "markdown") { $n++ unless $fenced || /^\s*[|#<]/ || /^ {4}/ }
    else { $n++ unless /^\s/ }
    END { print $n + 0 }'
while IFS= read -r -d '' text; do
    name=${text#"$work/zip/$folder/"}
    bare=$(grep -c -v $'\r$' "$text")
    ((bare == 0)) || fail "$name has $bare lines without CR LF"
    case $name in
    licenses/*) kind=licence ;;
    README.txt | docs/*) kind=markdown ;;
    *) kind=readme ;;
    esac
    over=$(perl -CSD -se "$too_long" -n -- -kind="$kind" "$text")
    ((over == 0)) || fail "$name has $over lines longer than 80 characters"
done < <(find "$work/zip/$folder" -name '*.txt' -print0)

exe=$work/zip/$folder/psxpad.exe
x86_64-w64-mingw32-objdump -p "$exe" > "$work/objdump.txt" || fail "objdump cannot read psxpad.exe"
grep -q 'Subsystem.*(Windows GUI)' "$work/objdump.txt" || fail "psxpad.exe is not a GUI program (it would open a console)"
cli_dump=$(x86_64-w64-mingw32-objdump -p "$work/zip/$folder/psxpad-cli.exe") || fail "objdump cannot read psxpad-cli.exe"
grep -q 'Subsystem.*(Windows CUI)' <<< "$cli_dump" || fail "psxpad-cli.exe is not a console program (its output would go nowhere)"
if grep -qE 'DLL Name: Qt6(Gui|Widgets)' <<< "$cli_dump"; then
    fail "psxpad-cli.exe loads QtGui or QtWidgets"
fi
# The PDF's maker, beside it: a console program psxpad-cli.exe starts, with QtGui and no widgets.
report_dump=$(x86_64-w64-mingw32-objdump -p "$work/zip/$folder/psxpad-report.exe") ||
    fail "objdump cannot read psxpad-report.exe"
grep -q 'Subsystem.*(Windows CUI)' <<< "$report_dump" || fail "psxpad-report.exe is not a console program"
grep -q 'DLL Name: Qt6Gui.dll' <<< "$report_dump" || fail "psxpad-report.exe does not load QtGui"
if grep -q 'DLL Name: Qt6Widgets' <<< "$report_dump"; then
    fail "psxpad-report.exe loads QtWidgets"
fi
# Stripped: no debugging sections left (Debian's libstdc++-6.dll alone carries 20 MB of them).
while IFS= read -r -d '' file; do
    sections=$(x86_64-w64-mingw32-objdump -h "$file")
    if [[ $sections == *" .debug_"* ]]; then
        fail "${file#"$work/zip/"} is not stripped"
    fi
done < <(find "$work/zip" -type f \( -name '*.exe' -o -name '*.dll' \) -print0)
com_dump=$(x86_64-w64-mingw32-objdump -p "$work/zip/$folder/psxpad.com") || fail "objdump cannot read psxpad.com"
grep -q 'Subsystem.*(Windows CUI)' <<< "$com_dump" || fail "psxpad.com is not a console program (the console would not wait for it)"
# Each program's version information: the version, its own file name and a description that
# names it (Explorer's Details, Task Manager and the prompts Windows shows read them).
while read -r program description; do
    resources=$work/resources-$program.rc
    x86_64-w64-mingw32-windres -i "$work/zip/$folder/$program" -O rc -o "$resources" 2> "$work/windres.err" ||
        fail "windres cannot read $program's resources"
    grep -q "VALUE \"ProductVersion\", \"$version\"" "$resources" || fail "$program's version information does not say $version"
    grep -q "VALUE \"FileVersion\", \"$version\"" "$resources" || fail "$program's file version is not $version"
    grep -q "VALUE \"OriginalFilename\", \"$program\"" "$resources" || fail "$program's version information names another file"
    grep -q "VALUE \"FileDescription\", \"$description" "$resources" || fail "$program's description does not begin with $description"
    grep -q 'RT_GROUP_ICON' "$resources" || fail "$program carries no icon"
    grep -qi 'requestedExecutionLevel' "$resources" || fail "$program carries no manifest"
done <<'PROGRAMS'
psxpad.exe psxpad - PlayStation 2 gamepad tester
psxpad.com psxpad - console launcher
psxpad-cli.exe psxpad-cli - PlayStation 2 gamepad tester
psxpad-report.exe psxpad-report - guided test report as PDF
PROGRAMS
x86_64-w64-mingw32-windres -i "$setup" -O rc -o "$work/resources-setup.rc" 2> "$work/windres.err" ||
    fail "windres cannot read the installer's resources"
grep -q "VALUE \"FileDescription\", \"psxpad $version installer\"" "$work/resources-setup.rc" ||
    fail "the installer does not describe itself as psxpad $version installer"

step "starting a fresh wine machine"
wine_session_start "$work" || fail "cannot start the wine session"
program_files=$WINEPREFIX/drive_c/Program\ Files/psxpad
start_menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/psxpad.lnk
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\psxpad'

step "installing silently: $(basename "$setup") /S"
wine "$setup" /S > "$work/install.log" 2>&1
timeout 120 wineserver -w
for file in $(unzip -Z1 "$zip" | grep -v '/$'); do
    [[ -f $program_files/${file#"$folder"/} ]] || fail "the install lacks ${file#"$folder"/} in Program Files"
done
[[ -f $program_files/uninstall.exe ]] || fail "the install has no uninstall.exe"
# Windows names the program it is about to run elevated by its description.
x86_64-w64-mingw32-windres -i "$program_files/uninstall.exe" -O rc -o "$work/resources-uninstall.rc" 2> "$work/windres.err" ||
    fail "windres cannot read uninstall.exe's resources"
grep -q "VALUE \"FileDescription\", \"psxpad $version uninstall\"" "$work/resources-uninstall.rc" ||
    fail "uninstall.exe does not describe itself as the uninstaller: $(grep FileDescription "$work/resources-uninstall.rc")"
[[ -f $start_menu ]] || fail "no Start-menu entry psxpad.lnk"
firmware_entry="${start_menu%/*}/psxpad adapter firmware.lnk"
[[ -f $firmware_entry ]] || fail "no Start-menu entry for the firmware's readme"
[[ -f "${start_menu%/*}/psxpad README.lnk" ]] || fail "no Start-menu entry psxpad README.lnk"
wine reg query "$key" > "$work/uninstall-key.txt" 2>&1 || fail "no Add/Remove Programs entry ($key)"
grep -q "DisplayVersion.*$version" "$work/uninstall-key.txt" || fail "the Add/Remove Programs entry does not say $version"
grep -q 'UninstallString.*uninstall.exe' "$work/uninstall-key.txt" || fail "the Add/Remove Programs entry names no uninstaller"
grep -q 'DisplayIcon.*psxpad.exe' "$work/uninstall-key.txt" || fail "the Add/Remove Programs entry has no icon"

step "starting the installed psxpad-cli.exe"
# A console program beside psxpad.exe, without a Start-menu entry of its own.
[[ ! -e ${start_menu%/*}/psxpad-cli.lnk ]] || fail "psxpad-cli.exe has a Start-menu entry"
timeout 60 wine "C:\\Program Files\\psxpad\\psxpad-cli.exe" --version > "$work/cli-version.txt" 2> "$work/cli-version.err"
grep -q "^psxpad-cli $version" "$work/cli-version.txt" || fail "the installed psxpad-cli.exe --version did not print $version"
timeout 60 wine "C:\\Program Files\\psxpad\\psxpad-cli.exe" --count 1 COM99 > "$work/cli-missing.txt" 2> "$work/cli-missing.err"
code=$?
((code == 1)) || fail "the installed psxpad-cli.exe on a missing port ended with $code, not 1"
grep -q '^psxpad-cli: cannot open COM99: Unable to open com port (win error code: 2): no such port' "$work/cli-missing.err" ||
    fail "the installed psxpad-cli.exe did not name the missing port with its Windows number"

step "starting the installed psxpad.exe"
timeout 60 wine "C:\\Program Files\\psxpad\\psxpad.exe" --version > "$work/version.txt" 2> "$work/version.err"
grep -q "$version" "$work/version.txt" || fail "the installed psxpad.exe --version did not print $version"
timeout 60 wine "C:\\Program Files\\psxpad\\psxpad.exe" '/?' > "$work/slash-help.txt" 2> "$work/slash-help.err"
grep -q "^Usage: psxpad" "$work/slash-help.txt" || fail "the installed psxpad.exe /? printed no usage"
# From a console, as a user types it: psxpad.exe named, and psxpad alone, which is psxpad.com,
# the console launcher, that waits for the text and passes the exit code on.
(cd "$program_files" && timeout 60 wine cmd /c psxpad.exe --help < /dev/null > "$work/help.txt" 2> "$work/help.err")
grep -q "^Usage: psxpad" "$work/help.txt" || fail "psxpad.exe --help started from cmd printed no usage there"
(cd "$program_files" && timeout 60 wine cmd /c 'psxpad --version & echo code=%ERRORLEVEL%' < /dev/null > "$work/com-version.txt" 2> "$work/com-version.err")
[[ $(tr -d '\r' < "$work/com-version.txt") == "psxpad $version"$'\n'"code=0" ]] ||
    fail "psxpad --version from cmd did not print the version and then end with 0; see com-version.txt"
(cd "$program_files" && timeout 60 wine cmd /c 'psxpad --frobnicate & echo code=%ERRORLEVEL%' < /dev/null > "$work/com-refused.txt" 2> "$work/com-refused.err")
grep -q '^code=2' "$work/com-refused.txt" || fail "psxpad --frobnicate from cmd did not end with 2; see com-refused.txt"
grep -q "^psxpad: unknown option '--frobnicate'" "$work/com-refused.err" || fail "psxpad --frobnicate from cmd did not say why; see com-refused.err"

# Started with no console to write into (as from Explorer or the Run box), the help is a box.
timeout 60 wine start /unix "$program_files/psxpad.exe" '/?' > "$work/help-box.log" 2>&1
box=$(await_window 60 --name '^psxpad$')
[[ -n $box ]] || fail "psxpad.exe /? started with no console showed no box"
wine "$window_texts_exe" psxpad > "$work/help-box.txt" 2>> "$work/window-texts.err"
grep -q '^Usage: psxpad' "$work/help-box.txt" || fail "the box of psxpad.exe /? does not show the usage; see help-box.txt"
xdotool mousemove --window "$box" 20 20 click 1
xdotool key Return
# shellcheck disable=SC2016  # evaluated by wait_until, each time it tries
wait_until 20 eval '[[ -z $(xdotool search --onlyvisible --name "^psxpad\$" 2> /dev/null) ]]' ||
    fail "the box of psxpad.exe /? did not close on Return"
timeout 60 wineserver -w

# psxpad alone from cmd opens the windows and gives the prompt back, as a GUI program does:
# the launcher ends while the connection window stays.
(cd "$program_files" && timeout 60 wine cmd /c psxpad < /dev/null > "$work/com-run.out" 2> "$work/com-run.err") ||
    fail "psxpad from cmd did not end by itself; see com-run.err"
window=$(await_window 60 --name "^${CONNECT_TITLE}\$")
[[ -n $window ]] || fail "psxpad from cmd showed no connection window; see com-run.err"
timeout 20 wineserver -k
timeout 60 wineserver -w
wine "C:\\Program Files\\psxpad\\psxpad.exe" > "$work/psxpad.out" 2> "$work/psxpad.err" &
app_pid=$!
window=$(await_window 60 --name "^${CONNECT_TITLE}\$")
[[ -n $window ]] || fail "the installed psxpad.exe showed no connection window; see psxpad.err"
# The end-to-end test closes the program through its windows; here it only has to run.
timeout 20 wineserver -k
wait "$app_pid" 2> /dev/null
timeout 60 wineserver -w

step "uninstalling silently: uninstall.exe /S"
wine "C:\\Program Files\\psxpad\\uninstall.exe" /S > "$work/uninstall.log" 2>&1
# The uninstaller runs on from a copy of itself and returns at once; its effects are awaited.
timeout 120 wineserver -w
wait_until 60 test ! -e "$program_files" || fail "Program Files\\psxpad is still there after uninstalling"
[[ ! -e $start_menu ]] || fail "the Start-menu entry is still there after uninstalling"
[[ ! -e $firmware_entry ]] || fail "the firmware readme's Start-menu entry is still there after uninstalling"
[[ ! -e "${start_menu%/*}/psxpad README.lnk" ]] || fail "the README's Start-menu entry is still there after uninstalling"
if wine reg query "$key" > "$work/uninstall-key-after.txt" 2>&1; then
    fail "the Add/Remove Programs entry is still there after uninstalling"
fi

step "passed"
result=0
