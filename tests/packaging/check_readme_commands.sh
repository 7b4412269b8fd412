#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# shellcheck disable=SC2016  # the README's commands are matched as written, unexpanded
# Every command of the README's sh code blocks is run: as it stands where it can run headless and
# quickly, else its --help or a dry run that still reaches what it names (presets, scripts,
# package files). A command this check does not know fails it, so that a new one gets a check.
#   check_readme_commands.sh SOURCE_DIR BUILD_DIR WORK_DIR VERSION
set -uo pipefail
source_dir=$1
build_dir=$2
work=$3
version=$4
rm -rf "$work"
mkdir -p "$work"
cd "$source_dir" || exit 1
failures=0
checked=0
log=$work/output.log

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

# The README's sh blocks, one command a line, without the comments that follow them.
mapfile -t commands < <(awk '/^```/ { if (block) block = 0; else block = ($0 == "```sh"); next }
    block' README.md | sed -E 's/[[:space:]]{2,}#.*$//; s/[[:space:]]+$//' | grep -v '^$')
((${#commands[@]} >= 10)) || fail "only ${#commands[@]} commands found in the README's sh blocks"

fresh=$work/from-source
for command in "${commands[@]}"; do
    checked=$((checked + 1))
    echo "README: $command" >> "$log"
    case $command in
    'scripts/run' | 'scripts/test' | 'scripts/windows')
        script_help "$command" ;;
    'scripts/windows --run')
        script_help scripts/windows
        grep -q -- '--run' <(scripts/windows --help) || fail "scripts/windows --help says nothing of --run" ;;
    'scripts/setup && ctest --preset quick -j6')
        script_help scripts/setup
        preset_listed test quick
        # The quick selection is the suite without the soak: it must still hold tests.
        if [[ -f build/CTestTestfile.cmake ]]; then
            out=$(ctest --preset quick -N 2>&1) || fail "ctest --preset quick -N failed: $out"
            grep -qE '^Total Tests: [1-9]' <<< "$out" || fail "ctest --preset quick selects no test"
        fi ;;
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
        # Configured for real, into a folder of its own.
        ok "the from-source configure" cmake -S . -B "$fresh" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_INSTALL_PREFIX=/usr ;;
    'cmake --build build -j"$(nproc)"')
        # Short of building it all again: the tool asks the configured tree for its targets,
        # which must hold the programs the package installs.
        out=$(cmake --build "$fresh" -j"$(nproc)" --target help 2>&1) ||
            fail "cmake --build of the from-source tree failed: $out"
        for target in psxpad psxpad-cli; do
            grep -qE "^\.\.\. $target( |$)" <<< "$out" || fail "the from-source build has no target $target"
        done ;;
    'ctest --test-dir build -j"$(nproc)" --output-on-failure')
        out=$(ctest --test-dir "$fresh" -N 2>&1) || fail "ctest --test-dir -N failed: $out"
        grep -qE '^Total Tests: [1-9]' <<< "$out" || fail "the from-source build lists no test" ;;
    'DESTDIR=/tmp/stage cmake --install build')
        # Run as it stands, from the built tree, into a stage of its own.
        ok "the staged install" env DESTDIR="$work/stage" cmake --install "$build_dir"
        [[ -n $(find "$work/stage" -type f -name psxpad) ]] || fail "the staged install holds no psxpad" ;;
    'cpack -G DEB --config build/CPackConfig.cmake -B packages')
        # The deb_package test makes the package; here, that the configuration it reads is there.
        [[ -f $build_dir/CPackConfig.cmake ]] || fail "the build has no CPackConfig.cmake"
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
