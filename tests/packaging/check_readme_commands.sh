#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2016  # the README's commands are matched as written, unexpanded
# Every command of the README's sh code blocks is run: as it stands where it can run headless and
# quickly, else its --help or a dry run that still reaches what it names (presets, scripts,
# package files). A command this check does not know fails it, so that a new one gets a check.
# They run in a copy of the source of their own with no build folder, as a fresh clone is, so that
# a build already there cannot hide a step that a command misses. What they build is built with
# PSXPAD_JOBS jobs (default 4), and only what each command needs.
#   check_readme_commands.sh SOURCE_DIR WORK_DIR VERSION
set -uo pipefail
source_dir=$1
work=$2
version=$3
rm -rf "$work"
mkdir -p "$work"
failures=0
checked=0
log=$work/output.log

# copy_source FROM TO: the source as it stands, edits not committed yet included, without its
# build folders or anything else git ignores.
copy_source() {
    mkdir -p "$2"
    if git -C "$1" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
        (
            cd "$1" || exit 1
            git ls-files -z --cached --others --exclude-standard |
                while IFS= read -r -d '' file; do
                    [[ -e $file || -L $file ]] && printf '%s\0' "$file"
                done | tar --null -T - -cf -
        ) | tar -C "$2" -xf -
    else
        tar -C "$1" --exclude='./build*' -cf - . | tar -C "$2" -xf -
    fi
}

# ok WHAT COMMAND...: runs COMMAND; a failure is one of the check's.
ok() {
    local what=$1
    shift
    if ! "$@" >> "$log" 2>&1; then
        echo "FAIL: $what: '$*' failed; its output:"
        tail -n 20 "$log" | sed 's/^/    /'
        failures=$((failures + 1))
    fi
}
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# A script's --help prints its usage, and bash can read all of it.
script_help() {
    ok "$1 is valid bash" bash -n "$1"
    local out
    out=$("$1" --help 2>&1) || fail "$1 --help failed: $out"
    grep -q "Usage: $1" <<< "$out" || fail "$1 --help does not show its usage"
}
preset_listed() { # KIND NAME: KIND is configure, build or test
    local listing
    case $1 in
    configure) listing=$(cmake --list-presets 2>&1) ;;
    build) listing=$(cmake --build --list-presets 2>&1) ;;
    test) listing=$(ctest --list-presets 2>&1) ;;
    esac
    grep -q "^ *\"$2\"" <<< "$listing" || fail "no $1 preset '$2' in CMakePresets.json"
}
deb_named() { # the package file a command names is the one this version's build makes
    local named=$1
    [[ $named == "psxpad_${version}_amd64.deb" ]] ||
        fail "the README names $named; this version's package is psxpad_${version}_amd64.deb"
}

# runs_until TEXT SECONDS COMMAND...: starts COMMAND in the copy, in a process group of its own,
# and waits until its output shows TEXT and it still runs a second later; then ends the group (the
# command and what it started). A failure when it ends first or SECONDS pass.
runs_until() {
    local want=$1 limit=$2 out
    shift 2
    out=$(mktemp "$work/output.XXXXXX")
    # Not a group's leader, as a background job of a script is not: setsid runs it in place.
    (cd "$clone" && exec setsid "$@") < /dev/null > "$out" 2>&1 &
    local pid=$! started=$SECONDS seen=
    while kill -0 "$pid" 2> /dev/null && ((SECONDS - started < limit)); do
        if [[ -z $seen ]] && grep -qF -- "$want" "$out"; then
            seen=$SECONDS
        elif [[ -n $seen ]] && ((SECONDS - seen >= 1)); then
            break
        fi
        sleep 0.2
    done
    if ! kill -0 "$pid" 2> /dev/null; then
        fail "'$*' ended before it showed '$want'; its output:"
        sed 's/^/    /' "$out" | tail -n 20
    elif [[ -z $seen ]]; then
        fail "'$*' did not show '$want' within $limit s; its output:"
        sed 's/^/    /' "$out" | tail -n 20
    fi
    cat "$out" >> "$log"
    kill -TERM -- -"$pid" 2> /dev/null
    for _ in $(seq 50); do
        kill -0 -- -"$pid" 2> /dev/null || break
        sleep 0.1
    done
    kill -KILL -- -"$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
}

clone=$work/clone
copy_source "$source_dir" "$clone"
[[ -f $clone/README.md && ! -e $clone/build ]] || fail "the copy of the source in $clone is not a fresh one"
cd "$clone" || exit 1
export PSXPAD_JOBS=${PSXPAD_JOBS:-4}
# The built programs run headless, with their settings in the work folder.
export XDG_CONFIG_HOME=$work/config
build_dir=$clone/build

# The README's sh blocks, one command a line, without the comments that follow them.
mapfile -t commands < <(awk '/^```/ { if (block) block = 0; else block = ($0 == "```sh"); next }
    block' README.md | sed -E 's/[[:space:]]{2,}#.*$//; s/[[:space:]]+$//' | grep -v '^$')
((${#commands[@]} >= 10)) || fail "only ${#commands[@]} commands found in the README's sh blocks"

fresh=$work/from-source
for command in "${commands[@]}"; do
    checked=$((checked + 1))
    echo "README: $command" >> "$log"
    case $command in
    'scripts/run')
        script_help "$command"
        # As a fresh clone runs it: it builds what it starts, the simulated adapter too, and
        # starts them. The window runs offscreen; a display is all the script looks for.
        runs_until "The simulated adapter is on" 600 \
            env DISPLAY=:psxpad-none QT_QPA_PLATFORM=offscreen \
            scripts/run --adapter --name "psxpad-readme-adapter-$$"
        runs_until "The simulated controller is on" 300 \
            env DISPLAY=:psxpad-none QT_QPA_PLATFORM=offscreen \
            scripts/run --name "psxpad-readme-sim-$$" ;;
    'scripts/test' | 'scripts/windows')
        script_help "$command" ;;
    'scripts/windows --run')
        script_help scripts/windows
        grep -q -- '--run' <(scripts/windows --help) || fail "scripts/windows --help says nothing of --run" ;;
    'scripts/setup && ctest --preset quick -j6')
        script_help scripts/setup
        preset_listed test quick
        # The quick selection is the suite without the soak: it must still hold tests. The
        # folder is the one scripts/run configured above; building all of it is scripts/test's.
        out=$(ctest --preset quick -N 2>&1) || fail "ctest --preset quick -N failed: $out"
        grep -qE '^Total Tests: [1-9]' <<< "$out" || fail "ctest --preset quick selects no test" ;;
    'apt-get install ./psxpad_'*'_amd64.deb')
        deb_named "${command#apt-get install ./}" ;;
    'mmdebstrap --variant=apt bookworm /tmp/root http://deb.debian.org/debian')
        # Needs root and the network: what it makes is tried by the commands after it.
        if command -v mmdebstrap > /dev/null; then
            ok "mmdebstrap" mmdebstrap --help
        else
            echo "not run (mmdebstrap is not installed): $command" >> "$log"
        fi ;;
    'cp psxpad_'*'_amd64.deb /tmp/root/tmp/')
        named=${command#cp }
        deb_named "${named%% *}" ;;
    "chroot /tmp/root sh -c 'apt-get update && apt-get install -y /tmp/psxpad_"*"_amd64.deb'")
        named=${command##*/tmp/}
        deb_named "${named%\'}" ;;
    'chroot /tmp/root '*)
        # What the installed package runs, run here from the build instead.
        inner=${command#chroot /tmp/root }
        out=$(PATH=$build_dir/app:$build_dir/bin:$PATH bash -c "$inner" 2>&1) ||
            fail "'$inner' failed: $out"
        case $inner in
        'psxpad --version') grep -q "$version" <<< "$out" || fail "psxpad --version said '$out'" ;;
        *'echo $?'*) [[ $(tail -n 1 <<< "$out") == 124 ]] ||
            fail "'$inner' ended with $(tail -n 1 <<< "$out"), not 124 (still running at the timeout)" ;;
        esac ;;
    'export PSXPAD_QT_WINDOWS=$(scripts/windows-qt | tail -n 1)')
        ok "scripts/windows-qt is valid bash" bash -n scripts/windows-qt
        # The cache key, which needs no Qt build.
        ok "scripts/windows-qt --key" scripts/windows-qt --key ;;
    'cmake --preset windows && cmake --build --preset windows')
        preset_listed configure windows
        preset_listed build windows ;;
    'ctest --preset windows')
        preset_listed test windows ;;
    'cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr')
        # Configured for real, with CMake's own generator, beside the presets' build/.
        ok "the from-source configure" cmake -S . -B "$fresh" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_INSTALL_PREFIX=/usr ;;
    'cmake --build build -j"$(nproc)"')
        # What the install below takes, not the tests: the programs, the firmware, the man
        # pages and the changelog.
        # shellcheck source-path=SCRIPTDIR source=../../scripts/steps.sh
        source scripts/steps.sh
        known=$(build_targets "$fresh")
        installed=()
        for target in psxpad psxpad-cli psxpad-report psxpad-sim psxpad-adapter-sim psxpad_adapter_sketch \
            psxpad_adapter_arduino psxpad_man_pages psxpad_changelog; do
            grep -qx -- "$target" <<< "$known" && installed+=("$target")
        done
        for target in psxpad psxpad-cli; do
            grep -qx -- "$target" <<< "$known" || fail "the from-source build has no target $target"
        done
        ok "the from-source build" cmake --build "$fresh" -j"$PSXPAD_JOBS" --target "${installed[@]}" ;;
    'ctest --test-dir build -j"$(nproc)" --output-on-failure')
        out=$(ctest --test-dir "$fresh" -N 2>&1) || fail "ctest --test-dir -N failed: $out"
        grep -qE '^Total Tests: [1-9]' <<< "$out" || fail "the from-source build lists no test" ;;
    'DESTDIR=/tmp/stage cmake --install build')
        # Run as it stands, from the from-source tree, into a stage of its own.
        ok "the staged install" env DESTDIR="$work/stage" cmake --install "$fresh"
        for program in psxpad psxpad-cli; do
            [[ -x $work/stage/usr/bin/$program ]] || fail "the staged install holds no usr/bin/$program"
        done ;;
    'cpack -G DEB --config build/CPackConfig.cmake -B packages')
        # The deb_package test makes the package; here, that the configuration it reads is there.
        [[ -f $fresh/CPackConfig.cmake ]] || fail "the from-source build has no CPackConfig.cmake"
        grep -q 'DEB' <(cpack --help) || fail "this cpack has no DEB generator" ;;
    *)
        fail "no check for the README command: $command" ;;
    esac
done

if ((failures)); then
    echo "the output of the commands is in $log"
    exit 1
fi
echo "$checked README commands checked"
