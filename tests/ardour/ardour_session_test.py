#!/usr/bin/env python3
"""The built VST 3 inside a real host: Ardour 7, headless.

Under a private HOME with a private VST 3 folder holding only this bundle:
Ardour's scanner must find the class as a host lists it; a new session with
a stereo track that plays a generated test file gets the plug-in, whose
parameters must carry their labels; bounces of the track must pass the input
untouched at Mix 0, sound and repeat exactly at the defaults, and a session
saved with the plug-in must render the same in a fresh Ardour process, also
when the session file keeps nothing of the values but the plug-in's own
state. Every Ardour process runs under its own timeout."""

import argparse
import glob
import math
import os
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import audiofiles  # noqa: E402
import sessionfile  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PLUGIN = "Quillobrantine"
RATE = 48000
SKIPPED = 77  # the CTest test's SKIP_RETURN_CODE
SECONDS = 2.0

# label: (lowest, highest, default, choices), in the order the host lists them.
PARAMETERS = {
    "Effort": (0.0, 1.0, 0.37, None),
    "Motion": (0.0, 1.0, 0.42, None),
    "Space": (0.0, 1.0, 0.28, None),
    "Glue": (0.0, 1.0, 0.56, None),
    "Width": (0.0, 2.0, 1.18, None),
    "Output": (-24.0, 24.0, 0.0, None),
    "Character": (0, 5, 0, ["Warm", "Wide", "Deep", "Alive", "Dusty", "Strange"]),
    "Focus": (0, 3, 1, ["Transient", "Body", "Air", "Full"]),
    "Mix": (0.0, 1.0, 1.0, None),
    "Reverse Grain": (0, 1, 0, None),
    "Reverse Grain Amount": (0.0, 1.0, 0.26, None),
    "Glitch": (0, 1, 0, None),
    "Glitch Amount": (0.0, 1.0, 0.18, None),
    "Micro Loop": (0, 1, 0, None),
    "Micro Loop Amount": (0.0, 1.0, 0.24, None),
    "Bypass": (0, 1, 0, None),
}
SWITCHES = {"Reverse Grain", "Glitch", "Micro Loop", "Bypass"}

DEFAULTS = {label: entry[2] for label, entry in PARAMETERS.items() if label != "Bypass"}

# Everything but Mix away from its default, every texture on.
MOVED_DRY = {"Effort": 0.9, "Motion": 0.8, "Space": 0.7, "Glue": 0.9, "Width": 2.0, "Output": 12.0,
             "Character": 4, "Focus": 2, "Mix": 0.0, "Reverse Grain": 1, "Reverse Grain Amount": 0.9,
             "Glitch": 1, "Glitch Amount": 0.8, "Micro Loop": 1, "Micro Loop Amount": 0.7}

# The sound kept in the saved session: textures off (their noise and
# timing are random), and not Dusty, whose noise is random too.
KEPT = {"Effort": 0.8, "Motion": 0.65, "Space": 0.6, "Glue": 0.3, "Width": 1.5, "Output": -3.0,
        "Character": 2, "Focus": 3, "Mix": 0.7, "Reverse Grain": 0, "Reverse Grain Amount": 0.5,
        "Glitch": 0, "Glitch Amount": 0.4, "Micro Loop": 0, "Micro Loop Amount": 0.6}


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def normalised(label, value):
    """Ardour sets and shows this plug-in's parameters as the wrapper's
    normalised values, 0 to 1 over each parameter's range."""
    lowest, highest = PARAMETERS[label][:2]
    return (value - lowest) / (highest - lowest)


def set_lines(values):
    return ["set\t%s\t%.9g" % (label, normalised(label, value)) for label, value in values.items()]


class Host:
    """Runs Ardour's scanner and Lua interpreter under a private home."""

    def __init__(self, ardour_lua, ardour_lib, work, timeout):
        self.ardour_lua = ardour_lua
        self.ardour_lib = ardour_lib
        self.work = work
        self.timeout = timeout
        home = os.path.join(work, "home")
        self.vst3_folder = os.path.join(home, ".vst3")
        self.env = {key: value for key, value in os.environ.items()
                    if not key.startswith("XDG_") and key not in ("DISPLAY", "VST3_PATH")}
        self.env.update(HOME=home,
                        XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        os.makedirs(self.vst3_folder)
        self.runs = 0

    def run(self, command, env=None):
        start = time.monotonic()
        result = subprocess.run(["timeout", "-k", "5", str(self.timeout)] + command,
                                env=env or self.env, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, errors="replace")
        seconds = time.monotonic() - start
        # Ardour's own output, so that a framework assertion in the plug-in shows.
        for line in (result.stdout + result.stderr).splitlines():
            if line.strip():
                print("    | " + line)
        if result.returncode == 124:
            raise Failure("%s did not finish within %d s" % (os.path.basename(command[0]), self.timeout))
        return result.returncode, seconds

    def scan(self, bundle):
        """Ardour's VST 3 scanner indexes the bundle and writes its cache;
        Ardour itself only reads that cache."""
        env = dict(self.env, LD_LIBRARY_PATH=self.ardour_lib)
        scanner = os.path.join(self.ardour_lib, "ardour-vst3-scanner")
        code, seconds = self.run([scanner, "--force", bundle], env)
        check(code == 0, "ardour-vst3-scanner failed (exit %d)" % code)
        caches = glob.glob(os.path.join(self.env["XDG_CACHE_HOME"], "ardour7", "vst", "*.v3i"))
        check(len(caches) == 1, "the scanner left %d cache files, not 1" % len(caches))
        return ET.parse(caches[0]).getroot(), seconds

    def session(self, mode, folder, plan):
        """Runs the plan's commands on the session in folder (see
        session.lua); returns the report's lines split into fields."""
        self.runs += 1
        plan_file = os.path.join(self.work, "plan-%d.txt" % self.runs)
        report_file = os.path.join(self.work, "report-%d.txt" % self.runs)
        with open(plan_file, "w") as f:
            f.write("\n".join(plan) + "\n")

        code, seconds = self.run([self.ardour_lua, os.path.join(HERE, "session.lua"), mode, folder,
                                  os.path.basename(folder), plan_file, report_file])
        report = []
        if os.path.exists(report_file):
            with open(report_file) as f:
                report = [line.rstrip("\n").split("\t") for line in f]
        check(code == 0 and report[-1:] == [["done"]],
              "Ardour (%s %s) stopped before the end of its plan (exit %d)" % (mode, os.path.basename(folder), code))
        print("  Ardour %s: %.1f s" % (mode, seconds))
        return report[:-1]


def bounces(report):
    takes = {}
    for fields in report:
        if fields[0] == "bounce":
            channels = [audiofiles.read_float_wav(path) for path in fields[2:]]
            check(len(channels) == 2 and all(rate == RATE and len(data) == 1 for rate, data in channels),
                  "bounce %s: not two files of one channel at %d Hz" % (fields[1], RATE))
            takes[fields[1]] = [data[0] for _, data in channels]
    return takes


def values(report):
    return {fields[1]: float(fields[2]) for fields in report if fields[0] == "value"}


def same_values(a, b):
    """Ardour's values of two states agree. A value that went through the
    plug-in's state comes back snapped to its step, which may move the
    normalised value by a few parts in 10^8."""
    return a.keys() == b.keys() and all(abs(a[label] - b[label]) < 1e-6 for label in a)


def first_difference(a, b):
    """(channel, frame) of the first sample where the takes differ, or None."""
    for channel, (x, y) in enumerate(zip(a, b)):
        if x != y:
            frame = next((i for i, (p, q) in enumerate(zip(x, y)) if p != q), min(len(x), len(y)))
            return (channel, frame)
    return None


def check_same(a, b, what):
    where = first_difference(a, b)
    if where is not None:
        raise Failure("%s: the takes differ, first at channel %d, frame %d" % ((what,) + where))


def check_scanned(cache):
    infos = [info for info in cache.iter("VST3Info") if info.get("name") == PLUGIN]
    check(len(infos) == 1, "the scanner found %d classes named %s" % (len(infos), PLUGIN))
    info = infos[0]
    seen = {key: info.get(key) for key in ("vendor", "category", "version", "n_inputs", "n_outputs")}
    print("  scanner: " + ", ".join("%s %s" % item for item in seen.items()))
    check(seen == {"vendor": "Drennvale Audio", "category": "Fx", "version": "2.12.7",
                   "n_inputs": "2", "n_outputs": "2"},
          "the scanner lists %s" % seen)


def check_parameters(report):
    listed = [fields for fields in report if fields[0] == "parameter"]
    labels = [fields[1] for fields in listed]
    check(labels == list(PARAMETERS), "Ardour lists the parameters %s" % labels)

    for _, label, lower, upper, normal, toggled, integer_step, enumeration, *rest in listed:
        check((float(lower), float(upper)) == (0.0, 1.0), "%s: Ardour's range is %s..%s" % (label, lower, upper))
        check(abs(float(normal) - normalised(label, PARAMETERS[label][2])) < 1e-6,
              "%s: Ardour's default is %s" % (label, normal))
        check((toggled == "true") == (label in SWITCHES), "%s: toggled is %s" % (label, toggled))

        choices = PARAMETERS[label][3]
        if choices:
            shown = [point.split("=")[0] for point in rest[0].split(";")] if rest and rest[0] else []
            if enumeration == "true":
                check(sorted(shown) == sorted(choices), "%s: Ardour lists the choices %s" % (label, shown))
                print("  %s: a list of %s" % (label, ", ".join(choices)))
            else:
                print("  %s: a plain control from 0 to 1 (integer steps %s, no list of choices)"
                      % (label, integer_step))


def check_sounds(take, dry, what):
    samples = [x for channel in take for x in channel]
    check(all(math.isfinite(x) for x in samples), "%s: the take holds a sample that is not finite" % what)
    peak = max(abs(x) for x in samples)
    check(peak > 0.01, "%s: the take is silent (peak %g)" % (what, peak))
    check(first_difference(take, dry) is not None, "%s: the take is the input unchanged" % what)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bundle", required=True, help="the built Quillobrantine.vst3")
    parser.add_argument("--work", required=True, help="a folder of the test's own, emptied first")
    parser.add_argument("--ardour-lua", default="ardour7-lua")
    parser.add_argument("--ardour-lib", default="/usr/lib/ardour7", help="Ardour's library folder")
    parser.add_argument("--timeout", type=int, default=90, help="seconds for each Ardour process")
    parser.add_argument("--sanitized", action="store_true",
                        help="the bundle is built with AddressSanitizer: say why the test cannot run, and skip")
    args = parser.parse_args()

    if args.sanitized:
        print("SKIPPED: the bundle is built with AddressSanitizer, and Ardour's own programs are not: its scanner "
              "cannot load the bundle (\"ASan runtime does not come first\"), and with the runtime preloaded it "
              "hangs at exit inside a system library.")
        return SKIPPED

    ardour_lua = shutil.which(args.ardour_lua)
    scanner = os.path.join(args.ardour_lib, "ardour-vst3-scanner")
    if ardour_lua is None or not os.access(scanner, os.X_OK):
        print("FAILED: Ardour 7 is not installed (no %s on PATH, or no %s). Install Debian's ardour "
              "package without recommends; ./dev.sh installs it." % (args.ardour_lua, scanner))
        return 1

    started = time.monotonic()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    host = Host(ardour_lua, args.ardour_lib, args.work, args.timeout)

    try:
        bundle = os.path.join(host.vst3_folder, PLUGIN + ".vst3")
        os.symlink(os.path.realpath(args.bundle), bundle)
        cache, seconds = host.scan(bundle)
        print("  scan: %.1f s" % seconds)
        check_scanned(cache)

        dry = audiofiles.test_signal(RATE, SECONDS)
        wav = os.path.join(args.work, "input.wav")
        audiofiles.write_float_wav(wav, dry, RATE)

        folder = os.path.join(args.work, "session")
        report = host.session("create", folder, ["take\t%d" % len(dry[0]), "insert\t" + PLUGIN, "describe", "save"])
        check_parameters(report)
        session_file = os.path.join(folder, "session.ardour")
        sessionfile.point_take_at(session_file, wav)

        report = host.session("load", folder,
                              set_lines(MOVED_DRY) + ["bounce\tdry"]
                              + set_lines(DEFAULTS) + ["bounce\tdefaults", "bounce\tdefaults-again"]
                              + set_lines(KEPT) + ["values", "bounce\tkept", "save"])
        takes = bounces(report)
        kept_values = values(report)
        check_same(takes["dry"], dry, "Mix 0 with everything else moved and the textures on, against the input")
        check_sounds(takes["defaults"], dry, "the defaults")
        check_same(takes["defaults-again"], takes["defaults"], "the defaults bounced twice in a row")
        check_sounds(takes["kept"], dry, "the kept sound")
        check(same_values(kept_values, dict({label: normalised(label, v) for label, v in KEPT.items()}, Bypass=0.0)),
              "Ardour holds the values %s for the kept sound" % kept_values)

        # The first and the second render of the saved session in a fresh process.
        report = host.session("load", folder, ["values", "bounce\treloaded", "bounce\treloaded-again"])
        reloaded = bounces(report)
        check(same_values(values(report), kept_values), "after reloading, Ardour holds %s" % values(report))
        check_same(reloaded["reloaded"], takes["kept"], "the reloaded session against the take before saving")
        check_same(reloaded["reloaded-again"], takes["kept"], "the reloaded session's second take")

        removed = sessionfile.strip_plugin_values(session_file, PLUGIN)
        check(removed >= 2 * len(KEPT), "only %d of Ardour's values were in the session file" % removed)
        report = host.session("load", folder, ["values", "bounce\tfrom-state"])
        check(same_values(values(report), kept_values),
              "from the plug-in's state alone, Ardour holds %s" % values(report))
        check_same(bounces(report)["from-state"], takes["kept"],
                   "the session restored from the plug-in's state alone against the take before saving")
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1

    print("Ardour round trip passed in %.1f s" % (time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
