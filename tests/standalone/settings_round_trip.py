#!/usr/bin/env python3
"""The standalone program restores its state from its settings file and
writes it back there when its window is closed.

A fresh HOME gets a settings file whose "filterState" holds a block naming
some parameters with values away from their defaults and a user preset name.
The program starts under xvfb-run, runs a few seconds and is asked to close
its window; the rewritten file must hold those values again, now beside an
element for every other parameter, which only the processor's own save
writes."""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"

IDS = ["character", "effort", "focus", "glitch", "glitchAmount", "glue", "microAmount", "microLoop",
       "mix", "motion", "output", "reverseAmount", "reverseGrain", "space", "width"]

RESTORED = {"width": 0.25, "output": -12.0, "character": 3.0, "focus": 3.0, "glitch": 1.0, "mix": 0.5}


def juce_base64(data: bytes) -> str:
    """JUCE's memory-block text: the byte count, a dot, then six bits per
    character, lowest bits first."""
    bits = int.from_bytes(data, "little")
    chars = (len(data) * 8 + 5) // 6
    return "%d." % len(data) + "".join(TABLE[(bits >> (6 * i)) & 63] for i in range(chars))


def juce_base64_decode(text: str) -> bytes:
    size, _, body = text.partition(".")
    bits = 0
    for i, c in enumerate(body):
        bits |= TABLE.index(c) << (6 * i)
    return (bits & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def state_block(xml_text: str) -> bytes:
    text = xml_text.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\0"


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--closer", required=True)
    parser.add_argument("--home", required=True)
    parser.add_argument("--seconds", type=int, default=4)
    args = parser.parse_args()

    shutil.rmtree(args.home, ignore_errors=True)
    settings_dir = os.path.join(args.home, ".config")
    os.makedirs(settings_dir)
    settings_file = os.path.join(settings_dir, "Quillobrantine.settings")

    params = "".join('<PARAM id="%s" value="%s"/>' % (k, v) for k, v in RESTORED.items())
    block = state_block('<?xml version="1.0" encoding="UTF-8"?> '
                        '<PARAMETERS userPresetName="Kept Sound">' + params + "</PARAMETERS>")

    root = ET.Element("PROPERTIES")
    ET.SubElement(root, "VALUE", name="filterState", val=juce_base64(block))
    ET.ElementTree(root).write(settings_file, xml_declaration=True, encoding="UTF-8")
    assert juce_base64_decode(juce_base64(block)) == block

    env = dict(os.environ, HOME=args.home)
    script = ('"$0" Quillobrantine 30 & closer=$!; sleep 1; "$1" & program=$!; sleep %d; '
              'wait $closer || { kill $program; exit 3; }; wait $program' % args.seconds)
    run = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", script,
                          args.closer, args.program],
                         env=env, timeout=90, capture_output=True, text=True)

    # The program's own output, so that a framework assertion in it shows.
    for line in (run.stdout + run.stderr).splitlines():
        if "BadAtom" not in line:
            print(line)

    if run.returncode != 0:
        print("the program did not end cleanly: exit code %d" % run.returncode)
        return 1

    values = {v.get("name"): v.get("val") for v in ET.parse(settings_file).getroot().iter("VALUE")}
    print("settings file keys:", sorted(values))

    saved = juce_base64_decode(values["filterState"])
    magic, length = struct.unpack_from("<II", saved)
    failures = []

    if magic != 0x21324356 or length != len(saved) - 9 or saved[-1] != 0:
        failures.append("the saved block's frame is wrong")

    state = ET.fromstring(saved[8:8 + length].decode("utf-8"))
    children = {p.get("id"): p for p in state.iter("PARAM")}

    if state.get("userPresetName") != "Kept Sound":
        failures.append("userPresetName was not carried along")

    for pid, value in RESTORED.items():
        if pid not in children or float(children[pid].get("value", "nan")) != value:
            failures.append("%s: expected %s, saved %s" % (pid, value, ET.tostring(children.get(pid, state))))

    if sorted(children) != sorted(IDS):
        failures.append("the saved block does not name every parameter: %s" % sorted(children))

    if "windowX" not in values:
        failures.append("the settings file was not rewritten")

    for failure in failures:
        print("FAIL:", failure)

    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
