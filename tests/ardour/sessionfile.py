"""Edits of an Ardour 7 session file (NAME.ardour, XML) that a headless
Ardour cannot make itself."""

import xml.etree.ElementTree as ET


def _write(tree, path):
    tree.write(path, xml_declaration=True, encoding="UTF-8")


def point_take_at(session_file, wav_path, take_name="take"):
    """Points the two sources of the stereo region take_name (the files
    "take%L.wav" and "take%R.wav" that a bounce wrote) at the two channels of
    one stereo file outside the session: Ardour has no headless import, but
    it plays a file that its session names by an absolute path."""
    tree = ET.parse(session_file)
    changed = 0

    for source in tree.getroot().iter("Source"):
        for channel, side in enumerate("LR"):
            if source.get("name") == "%s%%%s.wav" % (take_name, side):
                source.set("name", wav_path)
                source.set("channel", str(channel))
                changed += 1

    if changed != 2:
        raise ValueError("%s: found %d of the two sources of %s" % (session_file, changed, take_name))

    _write(tree, session_file)


def strip_plugin_values(session_file, plugin_name):
    """Removes Ardour's own copy of the plug-in's parameter values (the
    "Port" values in its "vst3" node and the "Controllable" of each
    parameter), so that only the plug-in's saved state can restore them.
    Returns how many elements went."""
    tree = ET.parse(session_file)
    removed = 0

    for processor in tree.getroot().iter("Processor"):
        if processor.get("type") != "vst3" or processor.get("name") != plugin_name:
            continue

        for vst3 in processor.findall("vst3"):
            if vst3.find("chunk") is None:
                raise ValueError("%s: %s has no saved state" % (session_file, plugin_name))
            for port in vst3.findall("Port"):
                vst3.remove(port)
                removed += 1

        for control in processor.findall("Controllable"):
            if control.get("parameter") is not None:
                processor.remove(control)
                removed += 1

    _write(tree, session_file)
    return removed
