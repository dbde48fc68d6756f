#!/usr/bin/env python3
"""Writes "Gentle Rain.wav", a calm half minute of rain, into data/Music/.

Soft rain synthesised from noise: a low, slowly swelling hiss, scattered drops
(short decaying bursts of brighter noise) and, far off, a quiet low hum. Mono,
16-bit, 11025 Hz (rain holds little above 5 kHz), faded in and out so the player
can start it again without a click. A fixed seed makes every run write the same
bytes, so the committed file can be checked against this script.

    tools/make-rain.py [output.wav]
"""

import math
import os
import random
import struct
import sys

RATE = 11025
SECONDS = 30
FADE = 2.5


def one_pole(cutoff):
    """Coefficient of a one-pole low-pass filter with this cutoff (Hz)."""
    return 1.0 - math.exp(-2.0 * math.pi * cutoff / RATE)


def rain():
    rnd = random.Random(1706)
    n = RATE * SECONDS
    hiss_lo, hiss_hi = 0.0, 0.0
    a_lo, a_hi = one_pole(500), one_pole(2600)
    drops = []                      # [remaining samples, level, filter state, coefficient]
    out = []
    for i in range(n):
        t = i / RATE
        white = rnd.uniform(-1.0, 1.0)
        # Band-limited hiss: the difference of two low-passes keeps 500-2600 Hz.
        hiss_lo += a_lo * (white - hiss_lo)
        hiss_hi += a_hi * (white - hiss_hi)
        swell = 0.75 + 0.25 * math.sin(2 * math.pi * t / 11.0) * math.sin(2 * math.pi * t / 4.3 + 1.0)
        sample = 0.55 * (hiss_hi - hiss_lo) * swell
        # About 14 drops a second, each a few milliseconds of brighter noise.
        if rnd.random() < 14.0 / RATE:
            length = rnd.randint(int(0.004 * RATE), int(0.02 * RATE))
            drops.append([length, rnd.uniform(0.08, 0.3), 0.0, one_pole(rnd.uniform(1500, 4500)), length])
        for d in drops:
            d[2] += d[3] * (rnd.uniform(-1.0, 1.0) - d[2])
            sample += d[1] * d[2] * (d[0] / d[4]) ** 2
            d[0] -= 1
        drops = [d for d in drops if d[0] > 0]
        # A distant hum (D and A) that breathes slowly.
        hum = math.sin(2 * math.pi * 73.42 * t) + 0.6 * math.sin(2 * math.pi * 110.0 * t)
        sample += 0.035 * hum * (0.6 + 0.4 * math.sin(2 * math.pi * t / 9.0))
        fade = min(1.0, t / FADE, (SECONDS - t) / FADE)
        out.append(max(-1.0, min(1.0, sample * fade)))
    return out


def wav(samples):
    frames = b"".join(struct.pack("<h", round(s * 30000)) for s in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(frames)) + frames
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "Music", "Gentle Rain.wav")
    data = wav(rain())
    with open(out, "wb") as f:
        f.write(data)
    print("%s: %d bytes" % (os.path.normpath(out), len(data)))


if __name__ == "__main__":
    main()
