#!/usr/bin/env bash
# Set-up, build and run for a fresh Debian 12 machine.
#   ./dev.sh run    install what is missing, build, start the standalone program
#   ./dev.sh test   install what is missing, build, run every test
#   ./dev.sh test-sanitized   the same in build-sanitize/, with AddressSanitizer
#                             and UndefinedBehaviourSanitizer in every target
set -euo pipefail

cd "$(dirname "$0")"

# What JUCE 8.0.6 needs to build on Linux, and what the build and the tests use.
packages=(
    libasound2-dev libfontconfig-dev libfreetype-dev libjpeg-dev libpng-dev zlib1g-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev
    libxrender-dev libgl-dev dpkg-dev patch
    cmake g++ pkg-config ninja-build ccache
    libgtest-dev
    clang libclang-rt-14-dev
    xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core python3
)

# Only the tests host the plug-in in Ardour; its recommends would bring a
# desktop's worth of plug-ins and programs, and the test needs only Ardour.
test_packages_without_recommends=(ardour)
packages_without_recommends=()

missing_of ()
{
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || echo "$package"
    done
}

install_missing ()
{
    local missing=() missing_bare=()
    mapfile -t missing < <(missing_of "${packages[@]}")
    mapfile -t missing_bare < <(missing_of "${packages_without_recommends[@]}")

    [ ${#missing[@]} -eq 0 ] && [ ${#missing_bare[@]} -eq 0 ] && return 0

    echo "Installing: ${missing[*]} ${missing_bare[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    [ ${#missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
    [ ${#missing_bare[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing_bare[@]}"
}

# JUCE 8.0.6 comes from Debian 13's source package, built once into the cache
# folder; QB_JUCE_PREFIX names a JUCE 8.0.6 installed elsewhere instead.
juce_prefix ()
{
    if [ -n "${QB_JUCE_PREFIX:-}" ]; then
        echo "$QB_JUCE_PREFIX"
    else
        tools/setup-juce.sh
    fi
}

build ()
{
    local dir=$1 type=$2
    shift 2
    local prefix
    prefix=$(juce_prefix)
    local launcher=()
    if command -v ccache >/dev/null; then
        export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime CCACHE_NOHASHDIR=1
        export CCACHE_BASEDIR="$PWD"
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    # -U JUCE_DIR: CMake would otherwise keep the JUCE it found first in an
    # existing build folder, whatever prefix is given now.
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DCMAKE_PREFIX_PATH="$prefix" -U JUCE_DIR "${launcher[@]}" "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}

have_display ()
{
    [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

# The editor and standalone tests need a display; make one when there is none.
run_tests ()
{
    local dir=$1
    if have_display; then
        ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)"
    else
        xvfb-run -a -s "-screen 0 1920x1200x24" \
            ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)"
    fi
}

case "${1:-}" in
    run)
        install_missing
        build build-release Release -DQB_BUILD_TESTS=OFF -DQB_BUILD_TOOLS=OFF
        program=build-release/plugin/Quillobrantine_artefacts/Release/Standalone/Quillobrantine
        if ! have_display; then
            echo
            echo "Built $program, but there is no X display to show its window on."
            echo "Start it from a desktop session, or under a virtual display:"
            echo "    xvfb-run -a $program"
            exit 1
        fi
        exec "$program"
        ;;
    test)
        packages_without_recommends+=("${test_packages_without_recommends[@]}")
        install_missing
        build build Debug
        run_tests build
        ;;
    test-sanitized)
        # Ardour's test skips itself there, so Ardour is not needed.
        install_missing
        build build-sanitize Debug -DQB_SANITIZE=ON
        run_tests build-sanitize
        ;;
    *)
        echo "usage: $0 run|test|test-sanitized" >&2
        exit 2
        ;;
esac
