# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# One line per step of a script, with the step's own output kept in a log file. Sourced by the
# scripts in this folder.

# Prints a duration in seconds as 42s or 3m07s.
format_seconds() {
    local s=$1
    if ((s >= 60)); then
        printf '%dm%02ds' $((s / 60)) $((s % 60))
    else
        printf '%ds' "$s"
    fi
}

# run_step WHAT LOG COMMAND...: runs COMMAND with its output appended to LOG and prints
# "WHAT ... done (time)". When it fails, prints the end of LOG and its name, and returns 1.
run_step() {
    local what=$1 log=$2 started=$SECONDS
    shift 2
    mkdir -p "$(dirname "$log")"
    printf '%s ... ' "$what" >&2
    if "$@" >> "$log" 2>&1; then
        printf 'done (%s)\n' "$(format_seconds $((SECONDS - started)))" >&2
        return 0
    fi
    printf 'FAILED\n' >&2
    echo "--- last lines of $log:" >&2
    tail -n 40 "$log" >&2
    echo "--- the whole output is in $log" >&2
    return 1
}

# preset_dir PRESET: the folder the preset builds in (its binaryDir in CMakePresets.json): build/
# for default, build-PRESET/ for the others.
preset_dir() {
    if [[ $1 == default ]]; then
        echo build
    else
        echo "build-$1"
    fi
}

# configure_preset PRESET [CMAKE_ARG...]: configures a preset of CMakePresets.json, one line
# ("Configuring DIR/ (PRESET)"), with the output in DIR/logs/configure.log. Returns 1 on failure.
configure_preset() {
    local preset=$1 build_dir
    shift
    build_dir=$(preset_dir "$preset")
    # The presets build with Ninja; CMake will not switch a folder that was configured for
    # another generator (the presets used Makefiles once), nor the firmware's folders inside it,
    # so such a folder starts empty.
    local generator
    generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build_dir/CMakeCache.txt" 2> /dev/null)
    if [[ -n $generator && $generator != Ninja ]]; then
        echo "$build_dir/ was configured for $generator: building it afresh with Ninja" >&2
        rm -rf "${build_dir:?}"
    fi
    mkdir -p "$build_dir/logs"
    : > "$build_dir/logs/configure.log"
    run_step "Configuring $build_dir/ ($preset)" "$build_dir/logs/configure.log" \
        cmake --preset "$preset" "$@" || return 1
    if [[ ! -f $build_dir/CMakeCache.txt ]]; then
        echo "The preset $preset does not build in $build_dir/: see CMakePresets.json." >&2
        return 1
    fi
}

# build_targets DIR: the targets a configured folder can build, one a line (with some names of
# the build's own among them), whichever generator made it. Makefiles' help lists every target
# as "... name"; Ninja's lists only some, so Ninja is asked for all of its "name: rule" lines,
# of which those without a folder are targets.
build_targets() {
    local generator
    generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$1/CMakeCache.txt" 2> /dev/null)
    if [[ $generator == Ninja* ]]; then
        cmake --build "$1" -- -t targets all 2> /dev/null | sed -n 's|^\([^/ :][^/ :]*\): .*|\1|p'
    else
        cmake --build "$1" --target help 2> /dev/null | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p'
    fi
}

# build_preset PRESET WHAT [TARGET...]: builds a configured preset, its own targets or the ones
# named, one line ("Building WHAT in DIR/"), with the output in DIR/logs/build.log. Returns 1 on
# failure.
build_preset() {
    local preset=$1 what=$2 build_dir
    shift 2
    build_dir=$(preset_dir "$preset")
    local build=(cmake --build --preset "$preset" -j"${PSXPAD_JOBS:-$(nproc)}")
    (($#)) && build+=(--target "$@")
    : > "$build_dir/logs/build.log"
    run_step "Building $what in $build_dir/" "$build_dir/logs/build.log" "${build[@]}"
}

# help_if_asked SCRIPT ARG...: when the only argument is --help (or -h), prints the opening comment
# of SCRIPT, which says what it does and how it is called, and ends the script.
help_if_asked() {
    local script=$1
    shift
    (($# == 1)) && [[ $1 == --help || $1 == -h ]] || return 0
    sed -n '3,/^[^#]/{/^#/!q;/^# SPDX/d;/^# shellcheck/d;s/^# \{0,1\}//p}' "$script"
    exit 0
}
