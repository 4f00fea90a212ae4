"""32-bit float WAV files, read and written without any conversion, so that
two renders can be compared sample for sample, and the test signal that the
session plays."""

import math
import random
import struct

FLOAT_FORMAT = 3
EXTENSIBLE_FORMAT = 0xFFFE


def write_float_wav(path, channels, sample_rate):
    """Writes the lists of samples in channels (all of one length) as one
    interleaved 32-bit float file."""
    frames = len(channels[0])
    data = struct.pack("<%df" % (frames * len(channels)),
                       *(channel[i] for i in range(frames) for channel in channels))
    fmt = struct.pack("<HHIIHH", FLOAT_FORMAT, len(channels), sample_rate,
                      sample_rate * 4 * len(channels), 4 * len(channels), 32)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_float_wav(path):
    """Returns (sample rate, list of channels) of a 32-bit float file, the
    samples exactly as stored."""
    with open(path, "rb") as f:
        blob = f.read()

    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        raise ValueError("%s is no WAV file" % path)

    fmt = data = None
    pos = 12
    while pos + 8 <= len(blob):
        chunk_id, size = blob[pos:pos + 4], struct.unpack_from("<I", blob, pos + 4)[0]
        body = blob[pos + 8:pos + 8 + size]
        if chunk_id == b"fmt ":
            fmt = body
        elif chunk_id == b"data":
            data = body
        pos += 8 + size + (size & 1)

    if fmt is None or data is None:
        raise ValueError("%s has no format or no data" % path)

    tag, channel_count, sample_rate, _, _, bits = struct.unpack_from("<HHIIHH", fmt)
    if tag == EXTENSIBLE_FORMAT:
        tag = struct.unpack_from("<H", fmt, 24)[0]
    if tag != FLOAT_FORMAT or bits != 32:
        raise ValueError("%s holds no 32-bit float samples (format %d, %d bits)" % (path, tag, bits))

    samples = struct.unpack("<%df" % (len(data) // 4), data[:len(data) // 4 * 4])
    return sample_rate, [list(samples[c::channel_count]) for c in range(channel_count)]


def test_signal(sample_rate, seconds, seed=20261216):
    """Two channels of music-like material: a lead-in of silence, a chord of
    sines with a slow swell, noise bursts with sharp attacks and a short gap,
    then silence again, so that region fades at either end touch only
    zeros."""
    generator = random.Random(seed)
    frames = int(sample_rate * seconds)
    quiet = int(sample_rate * 0.05)
    left, right = [], []

    for i in range(frames):
        if i < quiet or i >= frames - quiet:
            left.append(0.0)
            right.append(0.0)
            continue

        t = i / sample_rate
        swell = 0.5 - 0.5 * math.cos(2.0 * math.pi * 0.5 * t)
        chord = sum(math.sin(2.0 * math.pi * f * t + p) for f, p in ((220.0, 0.0), (277.2, 0.7), (329.6, 1.9)))
        beat = t % 0.5
        burst = math.exp(-beat * 30.0) * (generator.random() * 2.0 - 1.0) if beat < 0.2 else 0.0
        gap = 0.0 if 0.9 < t < 1.0 else 1.0
        left.append(gap * (0.12 * swell * chord + 0.35 * burst))
        right.append(gap * (0.2 * swell * math.sin(2.0 * math.pi * 164.8 * t) + 0.3 * burst))

    # Stored as 32-bit floats, so round the values the file will hold.
    as_float = lambda values: list(struct.unpack("<%df" % len(values), struct.pack("<%df" % len(values), *values)))
    return [as_float(left), as_float(right)]
