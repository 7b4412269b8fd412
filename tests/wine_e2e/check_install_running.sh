#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installer and the uninstaller against a running psxpad, under wine. While psxpad.exe runs
# (it holds its mutex) a silent install over it and a silent uninstall end with a non-zero exit
# code and change nothing; once it has ended they do their work. An install over an older
# version leaves none of the older version's files that the new one lacks. The older version is
# made here from the same installer script, with two files of its own. Interactively, the
# installer asks for psxpad to be closed, and Cancel there changes nothing either.
#   check_install_running.sh SETUP_EXE VERSION STAGE NSI ICON LICENSE_PAGE MUTEX WINDOW_TEXTS_EXE
#                            ARTIFACT_DIR
# Exit 0 pass, 1 fail, 77 skip (a tool is missing; with CI set that is a failure instead).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
setup=${1:?setup.exe} version=${2:?version} stage=${3:?stage folder} nsi=${4:?nsi} icon=${5:?icon}
license_page=${6:?licence page} mutex=${7:?mutex name} window_texts_exe=${8:?window_texts.exe}
artifact_dir=${9:?artifact folder}
# shellcheck source-path=SCRIPTDIR source=wine_session.sh
source "$here/wine_session.sh" || exit 1
session_load_facts || exit 1
# shellcheck source-path=SCRIPTDIR source=../support/skip_or_fail.sh
source "$here/../support/skip_or_fail.sh" || exit 1

failures=0
fail() {
    echo "FAIL: $*"
    exit 1
}
problem() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
step() { printf '[%3ds] %s\n' "$SECONDS" "$*"; }

missing_tools=$(wine_missing_tools)
command -v makensis > /dev/null 2>&1 || missing_tools+=" makensis"
[[ -z ${missing_tools// /} ]] || skip_or_fail "missing tools:$missing_tools" scripts/packages-windows.txt
[[ -f $setup && -d $stage ]] || fail "build the packages first (scripts/windows): no $setup or $stage"

work=$(mktemp -d "${TMPDIR:-/tmp}/psxpad-install-running.XXXXXX")
chmod 0700 "$work"
result=1
app_pid=
finish() {
    [[ -n $app_pid ]] && kill "$app_pid" 2> /dev/null
    wine_session_cleanup
    if ((result == 0)); then
        rm -rf "$work"
    else
        rm -rf "$artifact_dir" "$work/prefix" "$work/runtime" "$work/old-stage"
        mkdir -p "$(dirname "$artifact_dir")"
        mv "$work" "$artifact_dir"
        echo "Logs kept in $artifact_dir"
    fi
    exit "$result"
}
trap finish EXIT
trap 'exit' INT TERM HUP

step "making an older version, 1.0.0, with two files the new one lacks"
old_stage=$work/old-stage/psxpad-1.0.0
mkdir -p "$old_stage"
cp -r "$stage/." "$old_stage/"
mkdir -p "$old_stage/oldplugins"
echo "only in 1.0.0" > "$old_stage/old-only.txt"
echo "only in 1.0.0" > "$old_stage/oldplugins/gone.txt"
old_files=$(cd "$old_stage" && find . -type f | sed 's|^\./||' | sort)
{
    while IFS= read -r file; do
        echo "Delete \"\$INSTDIR\\${file//\//\\}\""
    done <<< "$old_files"
    (cd "$old_stage" && find . -mindepth 1 -type d | sed 's|^\./||' | sort -r) | while IFS= read -r dir; do
        echo "RMDir \"\$INSTDIR\\${dir//\//\\}\""
    done
} > "$work/old-uninstall.nsh"
old_setup=$work/psxpad-1.0.0-setup.exe
makensis -V2 -DVERSION=1.0.0 -DVERSION_MAJOR=1 -DVERSION_MINOR=0 -DVERSION_PATCH=0 \
    -DSTAGE="$old_stage" -DOUTFILE="$old_setup" -DUNINSTALL_LIST="$work/old-uninstall.nsh" \
    -DICON="$icon" -DLICENSE="$license_page" -DRUNNING_MUTEX="$mutex" "$nsi" > "$work/makensis.log" 2>&1 ||
    fail "makensis could not make the older version; see makensis.log"
new_files=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)

step "starting a fresh wine machine"
wine_session_start "$work" || fail "cannot start the wine session"
installed=$WINEPREFIX/drive_c/Program\ Files/psxpad
start_menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/psxpad.lnk
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\psxpad'

# installed_version: the version the Add/Remove Programs entry names, or "none".
installed_version() {
    wine reg query "$key" /v DisplayVersion 2> /dev/null | tr -d '\r' |
        sed -n 's/.*DisplayVersion *REG_SZ *//p' | grep . || echo none
}
# all_there WHEN FILES...: every file installed, the Start-menu entry and the registry entry.
all_there() {
    local when=$1 file lost=0
    while IFS= read -r file; do
        [[ -f $installed/$file ]] || { ((lost++ < 3)) && problem "$when: $file is gone"; }
    done <<< "$2"
    [[ -f $installed/uninstall.exe ]] || problem "$when: uninstall.exe is gone"
    [[ -f $start_menu ]] || problem "$when: the Start-menu entry is gone"
    [[ $(installed_version) == "$3" ]] || problem "$when: Add/Remove Programs says $(installed_version), not $3"
}
start_psxpad() {
    wine "C:\\Program Files\\psxpad\\psxpad.exe" > "$work/psxpad-$1.log" 2>&1 &
    app_pid=$!
    timeout 60 xdotool search --sync --onlyvisible \
        --name "^${CONNECT_TITLE}\$" > /dev/null ||
        fail "the installed psxpad.exe showed no window"
}
end_psxpad() {
    kill "$app_pid" 2> /dev/null
    timeout 20 wineserver -k
    wait "$app_pid" 2> /dev/null
    app_pid=
    timeout 60 wineserver -w
}

step "installing 1.0.0"
wine "$old_setup" /S > "$work/install-old.log" 2>&1
timeout 120 wineserver -w
all_there "after installing 1.0.0" "$old_files" 1.0.0
((failures == 0)) || fail "the older version did not install"

step "while 1.0.0's psxpad.exe runs: installing $version /S"
start_psxpad old
wine "$setup" /S > "$work/install-running.log" 2>&1
code=$?
((code != 0)) || problem "installing over a running psxpad ended with exit code 0"
all_there "after installing over a running psxpad" "$old_files" 1.0.0
[[ $(cat "$installed/old-only.txt" 2> /dev/null) == "only in 1.0.0" ]] ||
    problem "installing over a running psxpad changed old-only.txt"

step "while it runs: installing $version with its windows, then Cancel in its question"
wine "$setup" > "$work/install-interactive.log" 2>&1 &
setup_pid=$!
question=$(await_window 60 --name "^psxpad $version Setup\$")
if [[ -z $question ]]; then
    problem "the interactive installer asked nothing while psxpad runs"
else
    read_question() {
        wine "$window_texts_exe" "psxpad $version Setup" > "$work/question.txt" 2>> "$work/window-texts.err"
        grep -q "psxpad is running" "$work/question.txt"
    }
    wait_until 20 read_question || problem "the installer's question does not say that psxpad is running; see question.txt"
    grep -q "Retry" "$work/question.txt" || problem "the installer's question offers no Retry"
    # A click gives the box the keyboard (there is no window manager to do it).
    xdotool mousemove --window "$question" 20 20 click 1
    xdotool key Escape
    # shellcheck disable=SC2016  # expanded by eval
    wait_until 20 eval '! kill -0 "$setup_pid" 2> /dev/null' || problem "the installer runs on after Cancel"
fi
wait "$setup_pid" 2> /dev/null
code=$?
((code != 0)) || problem "Cancel in the installer's question ended it with exit code 0"
all_there "after Cancel in the installer's question" "$old_files" 1.0.0

step "while it runs: uninstall.exe /S, and its copy run in place (_?=) for its exit code"
wine "C:\\Program Files\\psxpad\\uninstall.exe" /S > "$work/uninstall-running.log" 2>&1
# The uninstaller hands over to a copy of itself, which must give up on its own.
sleep 5
all_there "after uninstall.exe /S while psxpad runs" "$old_files" 1.0.0
cp "$installed/uninstall.exe" "$WINEPREFIX/drive_c/uninstall-copy.exe"
# The folder after _?= is taken as it stands, unquoted: cmd passes the command line on so.
wine cmd /c 'C:\uninstall-copy.exe /S _?=C:\Program Files\psxpad' > "$work/uninstall-in-place.log" 2>&1
code=$?
((code != 0)) || problem "the uninstaller in place ended with exit code 0 while psxpad runs"
all_there "after the uninstaller in place while psxpad runs" "$old_files" 1.0.0
end_psxpad

step "psxpad has ended: installing $version /S over 1.0.0"
wine "$setup" /S > "$work/install-new.log" 2>&1
code=$?
timeout 120 wineserver -w
((code == 0)) || problem "installing $version over 1.0.0 ended with exit code $code"
all_there "after installing $version over 1.0.0" "$new_files" "$version"
for gone in old-only.txt oldplugins/gone.txt oldplugins; do
    [[ ! -e $installed/$gone ]] || problem "1.0.0's $gone is still there after installing $version"
done

step "while $version's psxpad.exe runs: uninstall.exe /S"
start_psxpad new
wine "C:\\Program Files\\psxpad\\uninstall.exe" /S > "$work/uninstall-running-new.log" 2>&1
sleep 5
all_there "after uninstall.exe /S while psxpad runs" "$new_files" "$version"
end_psxpad

step "psxpad has ended: uninstall.exe /S"
wine "C:\\Program Files\\psxpad\\uninstall.exe" /S > "$work/uninstall.log" 2>&1
timeout 120 wineserver -w
wait_until 60 test ! -e "$installed" || problem "Program Files\\psxpad is still there after uninstalling"
[[ ! -e $start_menu ]] || problem "the Start-menu entry is still there after uninstalling"
[[ $(installed_version) == none ]] || problem "the Add/Remove Programs entry is still there after uninstalling"

((failures == 0)) || fail "$failures problems"
step "passed"
result=0
