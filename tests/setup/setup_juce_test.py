#!/usr/bin/env python3
"""The JUCE set-up finds the machine's own Debian archive, applies the
project's patches after Debian's, and reuses its cache only while that cache
was built with the project's current patches; configuring the project warns
of a JUCE without the set-up's record of them (cmake/JuceMends.cmake).

Every case gives apt a configuration of its own (APT_CONFIG naming a sources
list and a parts folder in a scratch folder), which the real apt-get reads
when the set-up asks it for the machine's archive.

The build cases put stand-ins for apt-get, dpkg-source, cmake and patch first
on PATH: each logs its call (patch also the hash of what it is fed) and leaves
only what the next step looks for, so nothing is downloaded or compiled, and
every archive named is an .invalid address that could not be reached anyway.
The stand-in apt-get hands the set-up's question about the machine's sources
to the real one. The cases that change the patches run a copy of the set-up
beside a scratch juce-patches/ folder, so the repository's patches are never
touched.

Run one class alone by naming it: setup_juce_test.py JuceMendsCheckTest"""

import collections
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
TOOLS = os.path.join(SOURCE, "tools")
SETUP = os.path.join(TOOLS, "setup-juce.sh")
MENDS_CHECK = os.path.join(SOURCE, "cmake", "JuceMends.cmake")
# Found before the stand-ins go first on PATH.
CMAKE = os.environ.get("QB_CMAKE") or shutil.which("cmake")

DEBIAN_CMAKE_PATCH = "Debian's debian_cmake.patch, as the stand-in unpacks it\n"

# One script for all four tools, told apart by the name it is called by. The
# log sits beside it, one tab-separated line per call: tool, folder, hash of
# standard input (patch only), arguments. Reading the sources downloads
# nothing, so the real apt-get answers that, unlogged.
STAND_IN = r"""#!/bin/sh
tool=${0##*/}
if [ "$tool" = apt-get ] && [ "$1" = indextargets ]; then
    PATH=${PATH#"${0%/*}:"} exec apt-get "$@"
fi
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
URIs: http://security-deb822.invalid/debian-security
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


def add_a_patch(patches, prefix):
    with open(os.path.join(patches, "added.patch"), "w") as f:
        f.write("A patch added after the cache was built.\n")


def change_a_patch(patches, prefix):
    first = sorted(glob.glob(os.path.join(patches, "*.patch")))[0]
    with open(first) as f:
        text = f.read()
    with open(first, "w") as f:
        f.write("A reworded description.\n" + text)


def remove_the_stamps(prefix):
    for stamp in glob.glob(os.path.join(prefix, ".installed-*")):
        os.remove(stamp)


class SetupJuceFixture(unittest.TestCase):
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

    def run_setup(self, *args, script=SETUP, cache=None, stand_ins=False, mirror="http://mirror.invalid/debian"):
        env = {k: v for k, v in os.environ.items() if k != "QB_DEBIAN_MIRROR"}
        env["APT_CONFIG"] = self.apt_config
        env["XDG_CACHE_HOME"] = cache or os.path.join(self.root, "cache")
        if stand_ins:
            env["PATH"] = self.stand_ins() + os.pathsep + env.get("PATH", "/usr/bin:/bin")
            if mirror:
                env["QB_DEBIAN_MIRROR"] = mirror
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

    def copy_of_the_setup(self, case):
        """A copy of the set-up and its patches in a folder of its own, and
        where that copy's cache and prefix are."""
        folder = os.path.join(self.root, case)
        script = os.path.join(folder, "tools", "setup-juce.sh")
        patches = os.path.join(folder, "tools", "juce-patches")
        cache = os.path.join(folder, "cache")
        os.makedirs(os.path.dirname(script))
        shutil.copy(SETUP, script)
        shutil.copytree(os.path.join(TOOLS, "juce-patches"), patches)
        return script, patches, cache, os.path.join(cache, "quillobrantine", "juce-8.0.6")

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


class SetupJuceTest(SetupJuceFixture):
    def test_takes_the_first_debian_archive_for_bookworm(self):
        cases = [
            ("deb822 file, comments, a disabled entry and the security suite skipped",
             {"sources.list.d/debian.sources": DEB822_WITH_COMMENTS}, "http://deb822.invalid/debian/"),
            ("one-line entries with options, the security suite skipped",
             {"sources.list": ONE_LINE}, "http://one-line.invalid/debian/"),
            ("the main list is read before the parts folder",
             {"sources.list": ONE_LINE, "sources.list.d/debian.sources": DEB822_WITH_COMMENTS},
             "http://one-line.invalid/debian/"),
            ("parts are read in name order, and files of other endings are not read",
             {"sources.list.d/b.list": "deb http://b.invalid/debian bookworm main\n",
              "sources.list.d/a.list.disabled": "deb http://disabled.invalid/debian bookworm main\n",
              "sources.list.d/c.sources": DEB822_WITH_COMMENTS},
             "http://b.invalid/debian/"),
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

    def test_downloads_from_the_machines_archive_when_no_mirror_is_given(self):
        self.write("sources.list.d/debian.sources", DEB822_WITH_COMMENTS)
        cache = os.path.join(self.root, "cache")

        result = self.run_setup(cache=cache, stand_ins=True, mirror=None)

        self.assert_built_with(result, os.path.join(TOOLS, "juce-patches"), cache)
        with open(os.path.join(cache, "quillobrantine", "apt", "sources.list")) as f:
            self.assertEqual(f.read(), "deb-src http://deb822.invalid/debian trixie main\n")
        self.assertIn("reading Debian 13's source index from http://deb822.invalid/debian "
                      "(from this machine's apt sources)", result.stderr)

    def test_stops_with_a_clear_message_when_no_archive_is_known(self):
        cases = [
            ("only another release", OTHER_RELEASE_ONLY, ["found no Debian archive"]),
            ("sources that apt cannot read", "deb http://one-line.invalid/debian bookworm main\nnot an entry\n",
             ["could not read this machine's apt sources", "E: "]),
        ]

        for name, sources, messages in cases:
            with self.subTest(name):
                self.write("sources.list", sources)

                result = self.run_setup(stand_ins=True, mirror=None)

                self.assertNotEqual(result.returncode, 0)
                for message in messages + ["QB_DEBIAN_MIRROR"]:
                    self.assertIn(message, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual([call.tool for call in self.calls()], [], "it went on without an archive")

    def test_builds_with_the_projects_patches_after_debians(self):
        cache = os.path.join(self.root, "cache")

        result = self.run_setup(cache=cache, stand_ins=True)

        self.assert_built_with(result, os.path.join(TOOLS, "juce-patches"), cache)

    def test_reuses_a_cache_only_while_it_was_built_with_the_current_patches(self):
        def nothing(patches, prefix):
            pass

        def leave_a_stamp_from_before_the_patches(patches, prefix):
            remove_the_stamps(prefix)
            open(os.path.join(prefix, ".installed-8.0.6+ds-2"), "w").close()

        cases = [
            ("the same patches again", nothing, False),
            ("a patch added", add_a_patch, True),
            ("one patch's content changed", change_a_patch, True),
            ("a cache built before the project had patches", leave_a_stamp_from_before_the_patches, True),
        ]

        for number, (name, change, builds_again) in enumerate(cases):
            with self.subTest(name):
                script, patches, cache, prefix = self.copy_of_the_setup("case-%d" % number)

                self.assert_built_with(self.run_setup(script=script, cache=cache, stand_ins=True), patches, cache)
                change(patches, prefix)
                result = self.run_setup(script=script, cache=cache, stand_ins=True)

                if builds_again:
                    self.assert_built_with(result, patches, cache)
                else:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stdout.splitlines()[-1:], [prefix])
                    self.assertEqual([call.tool for call in self.calls()], [], "it built again")


class JuceMendsCheckTest(SetupJuceFixture):
    """Configuring the project warns, once, of a JUCE whose prefix has no
    record from the set-up of the current patches, and names the mends it
    lacks by what each patch's first paragraph says it mends."""

    def check(self, prefix, patches):
        script = os.path.join(self.root, "check.cmake")
        with open(script, "w") as f:
            f.write('include ("%s")\n' % MENDS_CHECK)
            f.write('qb_warn_of_missing_juce_mends ("%s/lib/cmake/JUCE-8.0.6" "%s")\n' % (prefix, patches))
        result = subprocess.run([CMAKE, "-P", script], stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stderr

    def test_names_the_mends_a_juce_lacks(self):
        def nothing(patches, prefix):
            pass

        def names_only_as_earlier_setups_wrote(patches, prefix):
            for stamp in glob.glob(os.path.join(prefix, ".installed-*")):
                with open(stamp, "w") as f:
                    f.write("".join(os.path.basename(path) + "\n"
                                    for path in sorted(glob.glob(os.path.join(patches, "*.patch")))))

        def no_record(patches, prefix):
            remove_the_stamps(prefix)

        def recorded_by_hand_as_the_warning_says(patches, prefix):
            remove_the_stamps(prefix)
            subprocess.run("(cd '%s' && sha256sum *.patch) > '%s/.installed-patches'" % (patches, prefix),
                           shell=True, check=True)

        def an_earlier_setups_names_from_before_a_patch_was_added(patches, prefix):
            names_only_as_earlier_setups_wrote(patches, prefix)
            add_a_patch(patches, prefix)

        every = sorted(os.path.basename(path) for path in glob.glob(os.path.join(TOOLS, "juce-patches", "*.patch")))
        cases = [
            ("the set-up's record of the current patches", nothing, []),
            ("the current patches' record, names only, as earlier set-ups wrote it",
             names_only_as_earlier_setups_wrote, []),
            ("a record made by hand as the warning says", recorded_by_hand_as_the_warning_says, []),
            ("no record: a JUCE installed some other way", no_record, every),
            ("a record from before a patch was added", add_a_patch, ["added.patch"]),
            ("a record from before a patch was changed", change_a_patch, every[:1]),
            ("an earlier set-up's names from before a patch was added, which do not tell what was applied",
             an_earlier_setups_names_from_before_a_patch_was_added, sorted(every + ["added.patch"])),
        ]

        for number, (name, change, lacking) in enumerate(cases):
            with self.subTest(name):
                script, patches, cache, prefix = self.copy_of_the_setup("case-%d" % number)
                self.assert_built_with(self.run_setup(script=script, cache=cache, stand_ins=True), patches, cache)
                change(patches, prefix)

                output = self.check(prefix, patches)

                self.assertEqual(output.count("CMake Warning"), 1 if lacking else 0, output)
                self.assertEqual(re.findall(r"^ *- .*\(([^()]*\.patch)\)$", output, re.MULTILINE), lacking, output)
                for patch in lacking:
                    with open(os.path.join(patches, patch)) as f:
                        mends = " ".join(f.read().split("\n\n")[0].split())
                    self.assertIn("- %s (%s)" % (mends, patch), output)
                if lacking:
                    self.assertIn("let ./dev.sh build JUCE", output)
                    self.assertIn(patches, output)

    def test_configuring_the_project_warns_once_of_a_juce_without_the_record(self):
        juce_dir = os.environ.get("QB_JUCE_DIR")
        if not juce_dir:
            self.skipTest("QB_JUCE_DIR names no JUCE to configure the project with")
        # A copy of the JUCE the build uses, as links, without its record.
        juce = os.path.join(self.root, "juce")
        subprocess.run(["cp", "-rs", os.path.dirname(os.path.dirname(os.path.dirname(juce_dir))), juce], check=True)
        remove_the_stamps(juce)
        patches = os.path.join(TOOLS, "juce-patches")

        def record_by_hand():
            subprocess.run("(cd '%s' && sha256sum *.patch) > '%s/.installed-patches'" % (patches, juce),
                           shell=True, check=True)

        cases = [
            ("no record", lambda: None, 1),
            ("a record made by hand as the warning says", record_by_hand, 0),
        ]

        for number, (name, change, warnings) in enumerate(cases):
            with self.subTest(name):
                change()
                result = subprocess.run([CMAKE, "-S", SOURCE, "-B", os.path.join(self.root, "build-%d" % number),
                                         "-DCMAKE_PREFIX_PATH=" + juce, "-DQB_BUILD_TESTS=OFF", "-DQB_BUILD_TOOLS=OFF"],
                                        stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)

                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr.count("CMake Warning"), warnings, result.stderr)
                if warnings:
                    self.assertIn("The JUCE in %s has no record" % juce, result.stderr)


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)
