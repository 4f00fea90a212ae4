#!/usr/bin/env python3
"""A user saves a preset in the standalone program and finds it again.

A fresh HOME gets a settings file whose state has values away from the
defaults. The program starts on a virtual display of its own; xdotool clicks
"SAVE" at its place in the window, types a name at once (no click into the
name field first) and presses Return, and the window is closed the way a
window manager closes it. The preset file must then lie in the user preset
folder under that name, holding the state the window had, which the program
also wrote into its settings file on closing. A second start opens the preset
box, and a picture of it goes to the test output for a person to look at.

The clicks go to the editor's design coordinates: the editor sits at its
design size at the bottom of the window, inside the window's border."""

import argparse
import os
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from settings_round_trip import IDS, juce_base64, juce_base64_decode, state_block  # noqa: E402

DESIGN_WIDTH, DESIGN_HEIGHT = 1448, 1051
SAVE_BUTTON = (968 + 42, 20 + 18)
PRESET_BOX = (504 + 202, 20 + 18)
TYPED_NAME = "Night Drive"
STATE = {"effort": 0.812, "width": 0.25, "output": -12.0, "character": 3.0, "focus": 0.0, "glitch": 1.0, "mix": 0.5}


def xdotool(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True, timeout=30).stdout


def wait_for_window(title, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", "^%s$" % title], capture_output=True, text=True)
        if found.returncode == 0 and found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.25)
    raise RuntimeError("no window titled %r appeared" % title)


def editor_origin(window):
    """The editor fills the window below its title and notice bars, with the
    window's border on its left, right and bottom."""
    values = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
    x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    border = (w - DESIGN_WIDTH) // 2
    return x + border, y + h - border - DESIGN_HEIGHT


def click_at(origin, point):
    xdotool("mousemove", str(origin[0] + point[0]), str(origin[1] + point[1]))
    time.sleep(0.3)
    xdotool("click", "1")


def start(program, home, log):
    return subprocess.Popen([program], env=dict(os.environ, HOME=home), stdout=log, stderr=subprocess.STDOUT)


def close(closer, program_process):
    subprocess.run([closer, "Quillobrantine", "30"], check=True, timeout=40)
    return program_process.wait(timeout=30)


def values_of(root):
    return {p.get("id"): float(p.get("value")) for p in root.iter("PARAM") if p.get("value") is not None}


def inner(args):
    failures = []
    preset_folder = os.path.join(args.home, ".config", "Drennvale Audio", "Quillobrantine", "Presets")
    settings_file = os.path.join(args.home, ".config", "Quillobrantine.settings")
    log = open(os.path.join(args.home, "program.log"), "w")

    # The framework only looks up the atoms a close request needs; a client
    # that runs before the program has to create them, on a server that does
    # not forget them when that client leaves (-noreset).
    subprocess.run([args.closer, "no window of this title", "1"], capture_output=True)

    program = start(args.program, args.home, log)
    window = wait_for_window("Quillobrantine")
    time.sleep(2)
    origin = editor_origin(window)
    print("editor at", origin)

    click_at(origin, SAVE_BUTTON)
    wait_for_window("Save Quillobrantine Preset")
    time.sleep(0.5)

    # Most people type the name at once, without clicking into the field: the
    # keys must reach it and replace the offered name.
    xdotool("type", "--delay", "30", TYPED_NAME)
    xdotool("key", "Return")
    time.sleep(1)

    if close(args.closer, program) != 0:
        failures.append("the program did not end cleanly")

    preset_file = os.path.join(preset_folder, TYPED_NAME + ".qbpreset.xml")
    listed = sorted(os.listdir(preset_folder)) if os.path.isdir(preset_folder) else []
    print("preset folder holds:", listed)

    if listed != [TYPED_NAME + ".qbpreset.xml"]:
        failures.append("the preset folder does not hold exactly the saved preset")
    else:
        preset = ET.parse(preset_file).getroot()
        settings = {v.get("name"): v.get("val") for v in ET.parse(settings_file).getroot().iter("VALUE")}
        saved = juce_base64_decode(settings["filterState"])
        window_state = ET.fromstring(saved[8:-1].decode("utf-8"))

        if preset.get("userPresetName") != TYPED_NAME:
            failures.append("userPresetName is %r" % preset.get("userPresetName"))
        if values_of(preset) != values_of(window_state):
            failures.append("the preset %s differs from the window's state %s" % (values_of(preset), values_of(window_state)))
        for pid, value in STATE.items():
            if abs(values_of(preset).get(pid, float("nan")) - value) > 1e-6:
                failures.append("%s: expected %s in the preset" % (pid, value))
        if sorted(values_of(preset)) != sorted(IDS):
            failures.append("the preset does not name every parameter")

    # The second start: the box lists the user preset after the factory ones.
    program = start(args.program, args.home, log)
    window = wait_for_window("Quillobrantine")
    time.sleep(2)
    click_at(editor_origin(window), PRESET_BOX)
    time.sleep(1.5)
    subprocess.run(["import", "-window", "root", args.screenshot], check=True, timeout=30)
    print("saved", args.screenshot)
    xdotool("key", "Escape")
    time.sleep(0.5)

    if close(args.closer, program) != 0:
        failures.append("the second start did not end cleanly")

    log.close()
    for line in open(os.path.join(args.home, "program.log")):
        if "BadAtom" not in line and "X Error" not in line:
            print(line.rstrip())

    for failure in failures:
        print("FAIL:", failure)

    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--closer", required=True)
    parser.add_argument("--home", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--inner", action="store_true")
    args = parser.parse_args()

    if args.inner:
        return inner(args)

    shutil.rmtree(args.home, ignore_errors=True)
    os.makedirs(os.path.join(args.home, ".config"))

    params = "".join('<PARAM id="%s" value="%s"/>' % (k, v) for k, v in STATE.items())
    block = state_block('<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>' + params + "</PARAMETERS>")
    root = ET.Element("PROPERTIES")
    ET.SubElement(root, "VALUE", name="filterState", val=juce_base64(block))
    ET.ElementTree(root).write(os.path.join(args.home, ".config", "Quillobrantine.settings"),
                               xml_declaration=True, encoding="UTF-8")

    # A display of its own, so that no other test's window takes the clicks.
    run = subprocess.run(["xvfb-run", "-a", "-s", "-noreset -screen 0 1920x1200x24", sys.executable, os.path.abspath(__file__),
                          "--inner", "--program", args.program, "--closer", args.closer, "--home", args.home,
                          "--screenshot", args.screenshot],
                         timeout=170)
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
