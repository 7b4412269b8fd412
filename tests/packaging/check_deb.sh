#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a finished build tree with cpack, as scripts/package does, and
# checks what a user's apt and a distribution's lintian see: the file name, the control fields
# (shlibdeps' library dependencies among them), the Maintainer from the packager's environment,
# the files (the adapter's firmware and sketch among them), stripped programs, the icon sizes,
# no address that nobody gave, and no lintian error.
#   check_deb.sh BUILD_DIR VERSION WORK_DIR
set -uo pipefail
build_dir=$1
version=$2
work=$3
# What the build was configured with; no PSXPAD_HOMEPAGE, no Homepage field.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build_dir/CMakeCache.txt"; }
given_maintainer=$(cached PSXPAD_MAINTAINER)
homepage=$(cached PSXPAD_HOMEPAGE)
source_dir=$(cached CMAKE_HOME_DIRECTORY)
# A packager who says who they are, as Debian's tools are told: the Maintainer is theirs unless
# the build was given one.
packager_name="Builder of psxpad"
packager_mail=builder@psxpad.test
maintainer=${given_maintainer:-"$packager_name <$packager_mail>"}

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# shellcheck source-path=SCRIPTDIR source=need_tool.sh
source "${BASH_SOURCE[0]%/*}/need_tool.sh"
need dpkg-deb dpkg required
need dpkg-shlibdeps dpkg-dev required
need readelf binutils required
need file file required

rm -rf "$work"
mkdir -p "$work"
arch=$(dpkg --print-architecture)
# make_deb FOLDER [ENV...]: the package, made by cpack in FOLDER with the environment changed so.
make_deb() {
    local out=$work/$1
    shift
    if ! env -u DEBFULLNAME -u DEBEMAIL -u EMAIL -u NAME "$@" \
        cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out" > "$out.log" 2>&1; then
        cat "$out.log"
        fail "cpack could not build the package"
        exit 1
    fi
    deb=$out/psxpad_${version}_${arch}.deb
    if [[ ! -f $deb ]]; then
        fail "no $(basename "$deb"); cpack made: $(cd "$out" && ls -- *.deb 2> /dev/null)"
        exit 1
    fi
}

# Without DEBFULLNAME, DEBEMAIL or EMAIL the packager is the account that runs cpack, at its
# host, as dh_make names them.
make_deb anonymous
if [[ -z $given_maintainer ]]; then
    user=$(id -un)
    host=$(head -n 1 /etc/mailname 2> /dev/null || hostname --fqdn)
    field=$(dpkg-deb -f "$deb" Maintainer)
    [[ $field == *" <$user@$host>" ]] ||
        fail "without DEBFULLNAME and DEBEMAIL the Maintainer is '$field', not the builder's $user@$host"
fi
make_deb package DEBFULLNAME="$packager_name" DEBEMAIL="$packager_mail"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == psxpad ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Maintainer) == "$maintainer" ]] ||
    fail "Maintainer is '$(field Maintainer)', the build was given '$maintainer'"
[[ $(field Homepage) == "$homepage" ]] ||
    fail "Homepage is '$(field Homepage)', the build was given '$homepage'"
[[ -n $(field Section) ]] || fail "no Section"
description=$(field Description)
(($(wc -l <<< "$description") >= 3)) || fail "the Description has no long part: '$description'"
# Qt chooses Wayland first where a compositor runs; without its plugin the windows would not open.
grep -qxF qt6-wayland <<< "$(tr ',' '\n' <<< "$(field Depends)" | sed 's/^ *//' | cut -d ' ' -f 1)" ||
    fail "Depends lacks qt6-wayland: $(field Depends)"
# Library dependencies come from dpkg-shlibdeps, with the versions the binaries were linked against.
depends=$(field Depends)
depends_names=$(tr ',' '\n' <<< "$depends" | sed 's/^ *//' | cut -d ' ' -f 1-2)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6; do
    grep -qxF -- "$lib (>=" <<< "$depends_names" || fail "Depends lacks '$lib (>= ...)': $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in \
    ./usr/bin/psxpad \
    ./usr/bin/psxpad-sim \
    ./usr/bin/psxpad-cli \
    ./usr/bin/psxpad-report \
    ./usr/share/applications/psxpad.desktop \
    ./usr/share/metainfo/io.github.psxpad.psxpad.metainfo.xml \
    ./usr/share/icons/hicolor/32x32/apps/psxpad.png \
    ./usr/share/icons/hicolor/48x48/apps/psxpad.png \
    ./usr/share/icons/hicolor/64x64/apps/psxpad.png \
    ./usr/share/icons/hicolor/128x128/apps/psxpad.png \
    ./usr/share/man/man1/psxpad.1.gz \
    ./usr/share/man/man1/psxpad-sim.1.gz \
    ./usr/share/man/man1/psxpad-cli.1.gz \
    ./usr/share/doc/psxpad/copyright \
    ./usr/share/doc/psxpad/changelog.gz \
    ./usr/share/doc/psxpad/README.md \
    ./usr/share/doc/psxpad/docs/adapter.md \
    ./usr/share/doc/psxpad/docs/protocol.md \
    ./usr/share/doc/psxpad/docs/line-log.md \
    ./usr/share/doc/psxpad/docs/diagnosis.md \
    ./usr/share/doc/psxpad/docs/adapter-wiring.svg \
    ./usr/share/psxpad/README-firmware.txt \
    ./usr/share/psxpad/psxpad-adapter/psxpad-adapter.ino; do
    grep -qxF -- "$path" <<< "$contents" || fail "the package lacks $path"
done
# Nothing from the build or the tests rides along.
stray=$(grep -v -e '^\./usr/bin/psxpad' -e '^\./usr/share/' -e '^\./usr/lib/psxpad' -e '^\./$' \
    -e '^\./usr/$' -e '^\./usr/bin/$' -e '^\./usr/lib/$' <<< "$contents")
[[ -z $stray ]] || fail "unexpected files in the package: $stray"

root=$work/root
dpkg-deb -x "$deb" "$root"
# The adapter's firmware: the .hex the build made, and the sketch with every source file of the
# firmware as it is in the repository, nothing else.
firmware_build=$build_dir/adapter/firmware
if [[ -f $firmware_build/psxpad-adapter.hex ]]; then
    cmp -s "$firmware_build/psxpad-adapter.hex" "$root/usr/share/psxpad/psxpad-adapter.hex" ||
        fail "the package's psxpad-adapter.hex is not the build's"
fi
sketch=$root/usr/share/psxpad/psxpad-adapter
names() { local f; for f in "$@"; do [[ -e $f ]] && printf '%s\n' "${f##*/}"; done | sort; }
want=$(names "$source_dir"/adapter/firmware/*.c "$source_dir"/adapter/firmware/*.h)
have=$(names "$sketch"/* | grep -vx psxpad-adapter.ino)
[[ $want == "$have" ]] || fail "the sketch holds '$(tr '\n' ' ' <<< "$have")', the firmware is '$(tr '\n' ' ' <<< "$want")'"
for name in $want; do
    cmp -s "$source_dir/adapter/firmware/$name" "$sketch/$name" ||
        fail "the sketch's $name is not the firmware's"
done
for exe in "$root"/usr/bin/*; do
    sections=$(readelf -S --wide "$exe" 2> /dev/null)
    if grep -q -e '\.symtab' -e '\.debug_info' <<< "$sections"; then
        fail "$(basename "$exe") is not stripped"
    fi
done
# Whoever reads the description learns of every program the package puts on the PATH.
# ... and the metainfo, which software centres show, lists each of them.
metainfo=$root/usr/share/metainfo/io.github.psxpad.psxpad.metainfo.xml
for exe in "$root"/usr/bin/*; do
    grep -qw -- "$(basename "$exe")" <<< "$description" ||
        fail "the Description does not name $(basename "$exe")"
    grep -qF -- "<binary>$(basename "$exe")</binary>" "$metainfo" ||
        fail "the metainfo does not provide $(basename "$exe")"
done
# Both tell what the program is for now, not only what its first version did.
for said in pressure "pad window" motors; do
    grep -qi -- "$said" <<< "$description" || fail "the Description never mentions '$said'"
    grep -qi -- "$said" "$metainfo" || fail "the metainfo never mentions '$said'"
done
# The documents are the source's, and the README's links into docs/ and the pictures it shows
# lead to files the package holds.
doc=$root/usr/share/doc/psxpad
for name in README.md docs/adapter.md docs/protocol.md docs/line-log.md docs/diagnosis.md \
    docs/adapter-wiring.svg; do
    cmp -s "$source_dir/$name" "$doc/$name" || fail "the package's $name is not the source's"
done
for page in README.md docs/adapter.md; do
    folder=$(dirname "$doc/$page")
    while IFS= read -r link; do
        [[ -e $folder/$link ]] || fail "$page links to $link, which the package lacks"
    done < <(grep -oE '\]\([^)#:]+\.(md|svg|png)[)#]' "$doc/$page" | sed -E 's/^\]\(//; s/[)#]$//' | sort -u)
done
# The changelog is read whole, accents included, and each line fits lintian's 80 columns.
changelog=$(zcat "$root/usr/share/doc/psxpad/changelog.gz")
long=$(awk 'length > 80' <<< "$changelog")
[[ -z $long ]] || fail "changelog lines longer than 80 columns: $long"
if grep -q 'Kilép' "$source_dir/CHANGELOG.md"; then
    grep -q 'Kilép' <<< "$changelog" || fail "the changelog lost the accented letters of Kilép"
fi
# Every word of the released sections comes through, in order.
words_of() { tr -s ' ' '\n' | grep -v -e '^$' -e '^\*$' -e '^-$'; }
released=$(sed -n '/^## \[[0-9]/,$p' "$source_dir/CHANGELOG.md" | grep -v '^## ' | words_of)
carried=$(grep -v -e '^psxpad (' -e '^ -- ' <<< "$changelog" | words_of)
[[ $released == "$carried" ]] ||
    fail "the changelog's text is not CHANGELOG.md's: $(diff <(echo "$released") <(echo "$carried") | head -n 6 | tr '\n' ' ')"
# No made-up address: nothing at the reserved example domains, no web address the build was not
# given, in the control fields or in the text files the package installs.
given=$maintainer$'\n'$homepage
addresses=$( { dpkg-deb -f "$deb"; find "$root" -type f \( -name '*.xml' -o -name '*.desktop' \
    -o -name copyright \) -exec cat {} +; zcat "$root"/usr/share/doc/psxpad/changelog.gz; } |
    grep -oE '[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[a-z]+|https?://[^ <>"]+' | sort -u)
while IFS= read -r address; do
    [[ -n $address ]] || continue
    if [[ $address =~ example\.(org|com|net)|\.example$ ]] ||
        { ! grep -qF -- "$address" <<< "$given" && [[ $address != https://www.debian.org/* ]] &&
            [[ $address != http*://*freedesktop.org/* ]]; }; then
        fail "the package carries an address the build was not given: $address"
    fi
done <<< "$addresses"
for size in 32 48 64 128; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/psxpad.png
    [[ -f $icon ]] || continue
    file -b "$icon" | grep -q "PNG image data, $size x $size" \
        || fail "icon ${size}x${size} is $(file -b "$icon")"
done
for page in "$root"/usr/share/man/man1/*.gz; do
    gzip -t "$page" || fail "$(basename "$page") is not a sound gzip file"
done

if command -v lintian > /dev/null 2>&1; then
    lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1)
    printf '%s\n' "$lintian_out" > "$work/lintian.log"
    errors=$(grep '^E: ' <<< "$lintian_out")
    if [[ -n $errors ]]; then
        printf '%s\n' "$lintian_out"
        fail "lintian reports errors"
    else
        echo "lintian: no errors ($(grep -c '^[WIP]: ' <<< "$lintian_out") other notes in $work/lintian.log)"
    fi
elif [[ -n ${CI:-} ]]; then
    fail "lintian is missing on CI (lintian, listed in scripts/packages-test.txt)"
else
    echo "SKIP: lintian is missing (apt-get install lintian); the rest of the package passed"
    ((failures)) || exit 77
fi

if ((failures)); then
    echo "$failures failure(s); the package is $deb"
    exit 1
fi
echo "PASS: $(basename "$deb"): fields, files, stripped programs, icons and lintian"
