#!/usr/bin/env python3
"""The JUCE set-up finds the machine's own Debian archive, and builds again
when its cache was built without the project's current patches.

Each case gives apt a configuration of its own (APT_CONFIG naming a sources
list and a parts folder in a scratch folder) and asks the set-up which archive
it would download from. The set-up is never let download anything: where it
would build, the scratch apt configuration names no archive, so it must stop
at that step with its message."""

import os
import subprocess
import sys
import tempfile
import unittest

SETUP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "setup-juce.sh")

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

    def run_setup(self, *args):
        env = {k: v for k, v in os.environ.items() if k != "QB_DEBIAN_MIRROR"}
        env["APT_CONFIG"] = self.apt_config
        env["XDG_CACHE_HOME"] = os.path.join(self.root, "cache")
        return subprocess.run(["bash", SETUP, *args], env=env, capture_output=True, text=True, timeout=60)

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

    def test_a_cache_built_without_the_current_patches_is_built_again(self):
        prefix = os.path.join(self.root, "cache", "quillobrantine", "juce-8.0.6")
        os.makedirs(prefix)
        # What a set-up from before the project's patches left behind.
        open(os.path.join(prefix, ".installed-8.0.6+ds-2"), "w").close()

        result = self.run_setup()

        # It goes on to build, and so to the archive step that this scratch
        # configuration cannot satisfy, instead of handing out the old prefix.
        self.assertNotEqual(result.returncode, 0)
        self.assertNotIn(prefix, result.stdout)
        self.assertIn("found no Debian archive", result.stderr)


if __name__ == "__main__":
    sys.exit(0 if unittest.main(exit=False, verbosity=2).result.wasSuccessful() else 1)
