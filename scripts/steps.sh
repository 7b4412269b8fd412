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

# build_preset PRESET BUILD_DIR NOTE WHAT: configures and builds the CMake preset whose binary
# folder is BUILD_DIR, one step a line ("Configuring BUILD_DIR/ (NOTE)", "Building WHAT in
# BUILD_DIR/"), with the output in BUILD_DIR/logs/. Returns 1 when a step fails.
build_preset() {
    local preset=$1 build_dir=$2 note=$3 what=$4
    local logs=$build_dir/logs
    mkdir -p "$logs"
    : > "$logs/configure.log"
    : > "$logs/build.log"
    run_step "Configuring $build_dir/ ($note)" "$logs/configure.log" \
        cmake --preset "$preset" || return 1
    run_step "Building $what in $build_dir/" "$logs/build.log" \
        cmake --build --preset "$preset" -j"${PSXPAD_JOBS:-$(nproc)}"
}
