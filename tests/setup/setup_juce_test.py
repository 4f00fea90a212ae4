#!/usr/bin/env python3
"""The JUCE set-up finds the machine's own Debian archive, applies the
project's patches after Debian's, and reuses its cache only while that cache
was built with the project's current patches.

The archive cases give apt a configuration of its own (APT_CONFIG naming a
sources list and a parts folder in a scratch folder) and ask the set-up which
archive it would download from; where it would build, that configuration names
no archive, so it must stop at that step with its message.

The build cases put stand-ins for apt-get, dpkg-source, cmake and patch first
on PATH: each logs its call (patch also the hash of what it is fed) and leaves
only what the next step looks for, so nothing is downloaded or compiled, and
the mirror given is an .invalid address that could not be reached anyway. The
cases that change the patches run a copy of the set-up beside a scratch
juce-patches/ folder, so the repository's patches are never touched."""

import collections
import glob
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
SETUP = os.path.join(TOOLS, "setup-juce.sh")

DEBIAN_CMAKE_PATCH = "Debian's debian_cmake.patch, as the stand-in unpacks it\n"

# One script for all four tools, told apart by the name it is called by. The
# log sits beside it, one tab-separated line per call: tool, folder, hash of
# standard input (patch only), arguments.
STAND_IN = r"""#!/bin/sh
tool=${0##*/}
input=-
[ "$tool" = patch ] && input=$(sha256sum | cut -c 1-64)
{ printf '%s\t%s\t%s' "$tool" "$(pwd -P)" "$input"; printf '\t%s' "$@"; printf '\n'; } >> "${0%/*}/calls.log"

case $tool in
apt-get)
    case " $* " in *" source "*) : > juce_8.0.6+ds-2.dsc ;; esac ;;
dpkg-source)
    for unpacked; do :; done
    mkdir -p "$unpacked/debian/patches"
    printf '%s\n' "@DEBIAN_CMAKE_PATCH@" > "$unpacked/debian/patches/debian_cmake.patch" ;;
cmake)
    # The install goes where configuring was told, as cmake's would.
    if [ "$1" = --install ]; then
        prefix=$(cat "$2/install-prefix") || exit 1
        mkdir -p "$prefix/lib/cmake/JUCE-8.0.6"
        : > "$prefix/lib/cmake/JUCE-8.0.6/JUCEConfig.cmake"
    elif [ "$1" != --build ]; then
        build= prefix= previous=
        for arg; do
            [ "$previous" = -B ] && build=$arg
            case $arg in -DCMAKE_INSTALL_PREFIX=*) prefix=${arg#*=} ;; esac
            previous=$arg
        done
        mkdir -p "$build" && printf '%s\n' "$prefix" > "$build/install-prefix"
    fi ;;
esac
""".replace("@DEBIAN_CMAKE_PATCH@", DEBIAN_CMAKE_PATCH.rstrip("\n"))

Call = collections.namedtuple("Call", "tool folder input args")


def sha256(data):
    return hashlib.sha256(data).hexdigest()


DEB822_WITH_COMMENTS = """\
Types: deb
URIs: http://disabled.invalid/debian
Suites: bookworm
Enabled: no
Components: main

Types: deb
# http://commented.invalid/debian
URIs: http://security.invalid/debian-security
Suites: bookworm-security
Components: main

Types: deb deb-src
# a comment between fields does not end the entry
URIs: http://deb822.invalid/debian http://second.invalid/debian
Suites: bookworm bookworm-updates
Components: main
"""

ONE_LINE = """\
# deb http://commented.invalid/debian bookworm main
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg arch=amd64] http://security.invalid/debian-security bookworm-security main
deb http://one-line.invalid/debian/ bookworm main contrib
"""

OTHER_RELEASE_ONLY = "deb http://bullseye.invalid/debian bullseye main\n"


class SetupJuceTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.root = self.scratch.name
        self.parts = os.path.join(self.root, "sources.list.d")
        os.makedirs(self.parts)
        self.apt_config = os.path.join(self.root, "apt.conf")
        with open(self.apt_config, "w") as f:
            f.write('Dir::Etc::SourceList "%s/sources.list";\n' % self.root)
            f.write('Dir::Etc::SourceParts "%s";\n' % self.parts)

    def tearDown(self):
        self.scratch.cleanup()

    def write(self, relative, text):
        with open(os.path.join(self.root, relative), "w") as f:
            f.write(text)

    def run_setup(self, *args, script=SETUP, cache=None, stand_ins=False):
        env = {k: v for k, v in os.environ.items() if k != "QB_DEBIAN_MIRROR"}
        env["APT_CONFIG"] = self.apt_config
        env["XDG_CACHE_HOME"] = cache or os.path.join(self.root, "cache")
        if stand_ins:
            env["PATH"] = self.stand_ins() + os.pathsep + env.get("PATH", "/usr/bin:/bin")
            env["QB_DEBIAN_MIRROR"] = "http://mirror.invalid/debian"
            # The set-up takes its patches in glob order; C's order is the
            # one sorted() gives here too.
            env["LC_ALL"] = "C"
        return subprocess.run(["bash", script, *args], env=env, cwd=self.root, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=60)

    def stand_ins(self):
        folder = os.path.join(self.root, "bin")
        if not os.path.isdir(folder):
            os.makedirs(folder)
            for tool in ("apt-get", "dpkg-source", "cmake", "patch"):
                with open(os.path.join(folder, tool), "w") as f:
                    f.write(STAND_IN)
                os.chmod(os.path.join(folder, tool), 0o755)
        # Each run is judged by its own calls only.
        log = os.path.join(folder, "calls.log")
        if os.path.exists(log):
            os.remove(log)
        return folder

    def calls(self):
        log = os.path.join(self.root, "bin", "calls.log")
        if not os.path.exists(log):
            return []
        with open(log) as f:
            return [Call(*fields[:3], fields[3:]) for fields in (line.rstrip("\n").split("\t") for line in f)]

    def assert_built_with(self, result, patch_folder, cache):
        """The run built and printed the prefix, and fed patch, inside the
        tree dpkg-source unpacked and before cmake installs it, the reverse of
        debian_cmake.patch and then every patch of patch_folder in name order."""
        prefix = os.path.join(cache, "quillobrantine", "juce-8.0.6")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines()[-1:], [prefix])

        calls = self.calls()
        tools = [call.tool for call in calls]
        self.assertIn("dpkg-source", tools, "it did not build")
        self.assertIn("cmake", tools, "it did not build")
        unpack, configure = tools.index("dpkg-source"), tools.index("cmake")
        patching = [call for call in calls if call.tool == "patch"]
        self.assertEqual(calls[unpack + 1:configure], patching,
                         "patch must run after dpkg-source and before cmake, and nothing else between them")

        unpacked = os.path.realpath(os.path.join(calls[unpack].folder, calls[unpack].args[-1]))
        ours = sorted(glob.glob(os.path.join(patch_folder, "*.patch")))
        names = {sha256(DEBIAN_CMAKE_PATCH.encode()): "debian_cmake.patch"}
        for path in ours:
            with open(path, "rb") as f:
                names[sha256(f.read())] = os.path.basename(path)

        def described(call):
            return (names.get(call.input, "something else (sha256 %s)" % call.input),
                    "reversed" if "-R" in call.args else "forward",
                    "-p1" in call.args,
                    "in the unpacked tree" if os.path.realpath(call.folder) == unpacked else call.folder)

        expected = [("debian_cmake.patch", "reversed", True, "in the unpacked tree")]
        expected += [(os.path.basename(path), "forward", True, "in the unpacked tree") for path in ours]
        self.assertEqual([described(call) for call in patching], expected)

    def test_takes_the_first_debian_archive_for_bookworm(self):
        cases = [
            ("deb822 file, comments, a disabled entry and the security suite skipped",
             {"sources.list.d/debian.sources": DEB822_WITH_COMMENTS}, "http://deb822.invalid/debian"),
            ("one-line entries with options, the security suite skipped",
             {"sources.list": ONE_LINE}, "http://one-line.invalid/debian/"),
            ("the main list is read before the parts folder",
             {"sources.list": ONE_LINE, "sources.list.d/debian.sources": DEB822_WITH_COMMENTS},
             "http://one-line.invalid/debian/"),
            ("parts are read in name order, and files of other endings are not read",
             {"sources.list.d/b.list": "deb http://b.invalid/debian bookworm main\n",
              "sources.list.d/a.list.disabled": "deb http://disabled.invalid/debian bookworm main\n",
              "sources.list.d/c.sources": DEB822_WITH_COMMENTS},
             "http://b.invalid/debian"),
            ("only another release", {"sources.list": OTHER_RELEASE_ONLY}, ""),
            ("no sources at all", {}, ""),
        ]

        for name, files, expected in cases:
            with self.subTest(name):
                for entry in os.listdir(self.parts):
                    os.remove(os.path.join(self.parts, entry))
                if os.path.exists(os.path.join(self.root, "sources.list")):
                    os.remove(os.path.join(self.root, "sources.list"))
                for relative, text in files.items():
                    self.write(relative, text)

                result = self.run_setup("--archive")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.strip(), expected)

    def test_stops_with_a_clear_message_when_no_archive_is_known(self):
        self.write("sources.list", OTHER_RELEASE_ONLY)

        result = self.run_setup()

        self.assertNotEqual(result.returncode, 0)
        self.assertIn("found no Debian archive", result.stderr)
        self.assertIn("QB_DEBIAN_MIRROR", result.stderr)
        self.assertEqual(result.stdout, "")

    def test_builds_with_the_projects_patches_after_debians(self):
        cache = os.path.join(self.root, "cache")

        result = self.run_setup(cache=cache, stand_ins=True)

        self.assert_built_with(result, os.path.join(TOOLS, "juce-patches"), cache)

    def test_reuses_a_cache_only_while_it_was_built_with_the_current_patches(self):
        def nothing(patches, prefix):
            pass

        def add_a_patch(patches, prefix):
            with open(os.path.join(patches, "added.patch"), "w") as f:
                f.write("A patch added after the cache was built.\n")

        def change_a_patch(patches, prefix):
            first = sorted(glob.glob(os.path.join(patches, "*.patch")))[0]
            with open(first) as f:
                text = f.read()
            with open(first, "w") as f:
                f.write("A reworded description.\n" + text)

        def leave_a_stamp_from_before_the_patches(patches, prefix):
            for stamp in glob.glob(os.path.join(prefix, ".installed-*")):
                os.remove(stamp)
            open(os.path.join(prefix, ".installed-8.0.6+ds-2"), "w").close()

        cases = [
            ("the same patches again", nothing, False),
            ("a patch added", add_a_patch, True),
            ("one patch's content changed", change_a_patch, True),
            ("a cache built before the project had patches", leave_a_stamp_from_before_the_patches, True),
        ]

        for number, (name, change, builds_again) in enumerate(cases):
            with self.subTest(name):
                case = os.path.join(self.root, "case-%d" % number)
                script = os.path.join(case, "tools", "setup-juce.sh")
                patches = os.path.join(case, "tools", "juce-patches")
                cache = os.path.join(case, "cache")
                prefix = os.path.join(cache, "quillobrantine", "juce-8.0.6")
                os.makedirs(os.path.dirname(script))
                shutil.copy(SETUP, script)
                shutil.copytree(os.path.join(TOOLS, "juce-patches"), patches)

                self.assert_built_with(self.run_setup(script=script, cache=cache, stand_ins=True), patches, cache)
                change(patches, prefix)
                result = self.run_setup(script=script, cache=cache, stand_ins=True)

                if builds_again:
                    self.assert_built_with(result, patches, cache)
                else:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stdout.splitlines()[-1:], [prefix])
                    self.assertEqual([call.tool for call in self.calls()], [], "it built again")


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)
