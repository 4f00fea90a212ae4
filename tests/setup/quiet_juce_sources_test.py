#!/usr/bin/env python3
"""JUCE's own sources that once printed compiler warnings in this project's
build print none: each compile command that the build folder's
compile_commands.json holds for them is run again, checking syntax only, and
must say nothing. A newcomer then reads every warning of a build as the
project's own.

usage: quiet_juce_sources_test.py BUILD_DIR JUCE_SOURCE..."""

import json
import os
import shlex
import subprocess
import sys


def syntax_only(entry):
    """The entry's command, without its object file, checking syntax only."""
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    if "-o" in args:
        at = args.index("-o")
        args = args[:at] + args[at + 2:]
    return args + ["-fsyntax-only"]


def main(build, sources):
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)

    failures = 0
    for source in sources:
        commands = [entry for entry in entries if os.path.realpath(entry["file"]) == os.path.realpath(source)]
        if not commands:
            print("FAIL: no compile command for %s in %s" % (source, build))
            failures += 1
        for entry in commands:
            result = subprocess.run(syntax_only(entry), cwd=entry["directory"], stdin=subprocess.DEVNULL,
                                    capture_output=True, text=True, timeout=120)
            quiet = result.returncode == 0 and "warning:" not in result.stderr
            print("%s: %s" % ("ok" if quiet else "FAIL", " ".join(shlex.quote(arg) for arg in syntax_only(entry))))
            if not quiet:
                print(result.stderr)
                failures += 1

    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__.split("\n\n")[-1])
    sys.exit(main(sys.argv[1], sys.argv[2:]))
