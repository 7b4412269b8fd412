#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two clones at different paths share one Qt for Windows: scripts/windows-qt keys its cache by the
# options and the toolchain file's text, finds the other clone's Qt there, and takes over a Qt
# cached under the older, path-based key. Nothing is built and the machine is left as it is: a Qt
# prefix is faked, and apt-get, sudo, tee and cmake are replaced by commands that fail, so that a
# cache miss shows as a failure.
#   check_qt_cache_key.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! command -v dpkg-query > /dev/null || ! version=$(dpkg-query -W -f '${source:Version}' libqt6core6 2> /dev/null); then
    echo "SKIP: the host's Qt is not a Debian package here"
    exit 77
fi
version=${version//[^A-Za-z0-9.+~-]/_}

for tool in apt-get sudo tee cmake; do
    printf '#!/bin/sh\necho "%s was called: the cache was missed" >&2\nexit 99\n' "$tool" > "$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
export PATH=$work/bin:$PATH
export XDG_CACHE_HOME=$work/cache
qt6_windows=$XDG_CACHE_HOME/psxpad/qt6-windows

clone() {
    mkdir -p "$1"
    cp -r "$source_dir/scripts" "$source_dir/cmake" "$1/"
}
clone_a=$work/first/psxpad
clone_b=$work/second/elsewhere/psxpad-copy
clone "$clone_a"
clone "$clone_b"

key_a=$("$clone_a/scripts/windows-qt" --key) || fail "--key failed in $clone_a"
key_b=$("$clone_b/scripts/windows-qt" --key) || fail "--key failed in $clone_b"
[[ $key_a == "$version"-* ]] || fail "the key '$key_a' does not start with the Qt version $version"
[[ $key_a == "$key_b" ]] || fail "two clones at different paths have different keys: $key_a, $key_b"

# What must change the key: the toolchain file's text, and the configure options.
while IFS=';' read -r what edit file; do
    changed=$work/changed
    rm -rf "$changed"
    clone "$changed"
    sed -i "$edit" "$changed/$file"
    cmp -s "$changed/$file" "$clone_a/$file" && { fail "the fixture's edit ($what) changed nothing"; continue; }
    key=$("$changed/scripts/windows-qt" --key)
    [[ $key != "$key_a" ]] || fail "$what does not change the key $key_a"
done << 'CASES'
a compiler in the toolchain file;s/-g++-posix/-g++-win32/;cmake/mingw-w64-x86_64.cmake
a comment in the toolchain file;1a # another line;cmake/mingw-w64-x86_64.cmake
a configure option;s/ -no-feature-xml$//;scripts/windows-qt
a CMake option;s|-DQT_HOST_PATH_CMAKE_DIR=/usr/lib|-DQT_HOST_PATH_CMAKE_DIR=/usr/local/lib|;scripts/windows-qt
CASES

fake_prefix() {
    mkdir -p "$1/bin" "$1/lib/cmake/Qt6"
    printf '#!/bin/sh\n' > "$1/bin/qt-cmake"
    chmod +x "$1/bin/qt-cmake"
    : > "$1/bin/Qt6Widgets.dll"
    mkdir -p "$1/licenses/qt"
    : > "$1/licenses/qt/BUILD-NOTICE.txt"
}

# The first clone's Qt is found by the second.
fake_prefix "$qt6_windows/$key_a/prefix"
if ! out=$("$clone_b/scripts/windows-qt" 2> "$work/stderr"); then
    fail "the second clone did not take the cached Qt: $(cat "$work/stderr")"
elif [[ $(tail -n 1 <<< "$out") != "$qt6_windows/$key_a/prefix" ]]; then
    fail "the second clone printed '$(tail -n 1 <<< "$out")', not the cached prefix"
fi

# A Qt cached under the key of earlier versions of the script, which hashed the toolchain file's
# path along with the options, moves to the new key; one built with other options stays.
rm -rf "$qt6_windows"
old_hash() { # TOOLCHAIN_PATH SCRIPT
    local options cmake_options
    # shellcheck disable=SC2016  # evaluated by the inner shell
    mapfile -t options < <(bash -c 'source <(sed -n "/^options=(/,/^)/p" "$1"); printf "%s\n" "${options[@]}"' _ "$2")
    mapfile -t cmake_options < <(sed -n 's/^ *\(-DQT_HOST_PATH_CMAKE_DIR=.*\)$/\1/p' "$2")
    (printf '%s\n' "${options[@]}" "$1" "${cmake_options[@]}"
        cat "$(dirname "$2")/../cmake/mingw-w64-x86_64.cmake") | sha256sum | cut -c1-12
}
old_toolchain=/home/someone/old-clone/cmake/mingw-w64-x86_64.cmake
old=$qt6_windows/$version-$(old_hash "$old_toolchain" "$clone_a/scripts/windows-qt")
fake_prefix "$old/prefix"
echo "set(__qt_initially_configured_toolchain_file \"$old_toolchain\")" \
    > "$old/prefix/lib/cmake/Qt6/qt.toolchain.cmake"
other=$qt6_windows/$version-0123456789ab
fake_prefix "$other/prefix"
echo "set(__qt_initially_configured_toolchain_file \"$old_toolchain\")" \
    > "$other/prefix/lib/cmake/Qt6/qt.toolchain.cmake"
if ! out=$("$clone_b/scripts/windows-qt" 2> "$work/stderr"); then
    fail "the Qt under the old key was not taken over: $(cat "$work/stderr")"
else
    [[ $(tail -n 1 <<< "$out") == "$qt6_windows/$key_a/prefix" ]] ||
        fail "after the takeover the script printed '$(tail -n 1 <<< "$out")'"
    [[ ! -e $old && -f $qt6_windows/$key_a/key.txt ]] ||
        fail "the old key's folder was not moved to the new key with its key.txt"
    [[ -d $other/prefix ]] || fail "a Qt with other options was moved or removed"
fi

if ((failures)); then
    exit 1
fi
echo "two clones share Qt $key_a; an old-key Qt with the same options is taken over"
