#!/usr/bin/env bash
# Builds JUCE 8.0.6 once from Debian 13's source package into a prefix in the
# user's cache folder, and prints that prefix on its last line.
#
# apt runs with a private configuration kept beside the prefix (its own
# sources list, lists and cache), so the machine's apt set-up and installed
# packages are never touched. A second run finds the prefix and does nothing.
#
# The source comes from the Debian archive this machine already uses (the
# first one its apt sources name for bookworm), or from QB_DEBIAN_MIRROR.
# After Debian's patches, the project's own patches in juce-patches/ beside
# this script are applied. The stamp's name carries a hash of them all, so a
# prefix built before a patch was added or changed is built again once; it
# lists each patch's sha256, so that configuring the project can name the
# mends that a JUCE without the current stamp lacks (cmake/JuceMends.cmake,
# which computes the same hash).
#
#   tools/setup-juce.sh            print the prefix, building it first if needed
#   tools/setup-juce.sh --archive  print the machine's Debian archive, found as above
set -euo pipefail

version=8.0.6
debian_version=8.0.6+ds-2

patch_dir=$(cd "$(dirname "$0")" && pwd)/juce-patches
# In bytewise order whatever the locale, the order CMake lists them in.
mapfile -t patches < <(printf '%s\n' "$patch_dir"/*.patch | LC_ALL=C sort)
patches_id=$(cat "${patches[@]}" | sha256sum | cut -c 1-12)

cache=${XDG_CACHE_HOME:-$HOME/.cache}/quillobrantine
prefix=$cache/juce-$version
stamp=$prefix/.installed-$debian_version-patches-$patches_id

say () { echo "setup-juce: $*" >&2; }

fail ()
{
    say "FAILED: $1"
    shift
    for line in "$@"; do say "  $line"; done
    exit 1
}

# Prints the address of the first Debian archive that the machine's apt
# sources use for bookworm, as apt itself reads them (one-line and deb822
# files in its order, disabled entries left out), and with the trailing slash
# apt adds; prints nothing when there is none. --no-release-info answers from
# the sources alone, before any 'apt-get update'.
machine_archive ()
{
    local archives
    archives=$(apt-get indextargets --no-release-info --format '$(REPO_URI)' 'Release: bookworm') || return 1
    [ -z "$archives" ] || echo "${archives%%$'\n'*}"
}

if [ "${1:-}" = "--archive" ]; then
    machine_archive
    exit 0
fi

if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi

for tool in apt-get dpkg-source cmake patch; do
    command -v "$tool" >/dev/null || fail "'$tool' is missing" "install it first (./dev.sh installs dpkg-dev, cmake and patch)"
done

if [ -n "${QB_DEBIAN_MIRROR:-}" ]; then
    mirror=$QB_DEBIAN_MIRROR
    mirror_origin="QB_DEBIAN_MIRROR"
else
    mirror=$(machine_archive) \
        || fail "could not read this machine's apt sources (apt-get's message is above)" \
                "set QB_DEBIAN_MIRROR to the address of a Debian archive (the folder that holds dists/ and pool/)"
    mirror_origin="this machine's apt sources"
fi
mirror=${mirror%/}

[ -n "$mirror" ] \
    || fail "found no Debian archive to download JUCE's source from" \
            "this machine's apt sources name no Debian archive for bookworm;" \
            "set QB_DEBIAN_MIRROR to the address of a Debian archive (the folder that holds dists/ and pool/)," \
            "or set QB_JUCE_PREFIX to the prefix of a JUCE $version installed elsewhere"

work=$cache/juce-$version-build
apt_dir=$cache/apt
rm -rf "$work"
mkdir -p "$work" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"

echo "deb-src $mirror trixie main" > "$apt_dir/sources.list"

apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root"
)

say "JUCE $version is not built yet; building it once into $prefix"
say "reading Debian 13's source index from $mirror (from $mirror_origin)"
apt-get "${apt_options[@]}" -qq update >&2 \
    || fail "could not read Debian's source index from $mirror" \
            "check the network connection to Debian's archive, or set QB_DEBIAN_MIRROR to a reachable mirror," \
            "or set QB_JUCE_PREFIX to the prefix of a JUCE $version installed elsewhere"

say "downloading source package juce=$debian_version"
(cd "$work" && apt-get "${apt_options[@]}" -qq source --download-only "juce=$debian_version" >&2) \
    || fail "Debian's archive does not serve juce=$debian_version" \
            "this script needs exactly that version; if Debian has replaced it, update 'debian_version' in $0" \
            "after checking that the project still builds and passes its tests on the new one"

say "unpacking with Debian's patches applied"
(cd "$work" && dpkg-source --no-check -x ./*.dsc source >&2) \
    || fail "could not unpack the source package in $work"

# Debian points the installed CMake config at its own module folder, which on
# Debian 12 holds JUCE 7's modules: undo that one patch so the prefix uses its
# own modules, and keep the others, which make the stripped tree build.
(cd "$work/source" && patch -R -s -p1 < debian/patches/debian_cmake.patch) \
    || fail "could not reverse debian_cmake.patch in $work/source"

for juce_patch in "${patches[@]}"; do
    say "applying the project's $(basename "$juce_patch")"
    (cd "$work/source" && patch -s -p1 --forward < "$juce_patch" >&2) \
        || fail "could not apply $juce_patch in $work/source"
done

say "configuring (this builds juceaide, about a minute on 8 cores)"
cmake -S "$work/source" -B "$work/build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DJUCE_BUILD_EXAMPLES=OFF -DJUCE_BUILD_EXTRAS=OFF >"$work/configure.log" 2>&1 \
    || fail "configuring JUCE failed; see $work/configure.log"

say "building and installing"
rm -rf "$prefix"
cmake --build "$work/build" >"$work/build.log" 2>&1 \
    && cmake --install "$work/build" >"$work/install.log" 2>&1 \
    || fail "building or installing JUCE failed; see $work/build.log and $work/install.log"

[ -f "$prefix/lib/cmake/JUCE-$version/JUCEConfig.cmake" ] \
    || fail "the install left no $prefix/lib/cmake/JUCE-$version/JUCEConfig.cmake"

(cd "$patch_dir" && sha256sum -- "${patches[@]##*/}") > "$stamp"
rm -rf "$work"
say "JUCE $version ready in $prefix"
echo "$prefix"
