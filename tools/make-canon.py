#!/usr/bin/env python3
"""Writes "Canon in D.mid", Tarvel's default rest music, into data/Music/.

Pachelbel's canon (public domain) sequenced from scratch as a General MIDI
file of format 1: a tempo track, the ground bass (cello) repeating its eight
notes, and three violins playing the same line, each entering two bars after
the one before. The last bars slow down and end on a D major chord, after which
every channel gets its notes-off. The output is the same byte for byte on every
run, so the committed file can be checked against this script.

    tools/make-canon.py [output.mid]
"""

import os
import struct
import sys

TICKS = 480            # per quarter note
SIXTEENTH = TICKS // 4
BAR = 4 * TICKS        # 4/4
CYCLE = 2 * BAR        # one turn of the ground bass
TEMPO_BPM = 54

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(name):
    """'F#4' -> 66 (middle C is C4 = 60)."""
    step = NOTE_NAMES[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        step += 1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + step


def line(durations, notes):
    """Pairs a space-separated note list with one duration (in sixteenths) or a list."""
    names = notes.split()
    if isinstance(durations, int):
        durations = [durations] * len(names)
    assert len(durations) == len(names), notes
    return [(pitch(n), d) for n, d in zip(names, durations)]


# The ground: one quarter note per chord, D A Bm F#m G D G A.
GROUND = line(4, "D3 A2 B2 F#2 G2 D2 G2 A2")

# The canon line, two bars (32 sixteenths) per variation, each following the
# ground's chords beat by beat.
FIGURE = [2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]   # eighth, two sixteenths, ...
VARIATIONS = {
    "crotchets": line(4, "F#5 E5 D5 C#5 B4 A4 B4 C#5"),
    "descent": line(4, "D5 C#5 B4 A4 G4 F#4 G4 E4"),
    "quavers": line(2, "D4 F#4 A4 G4 F#4 D4 F#4 E4 D4 B3 D4 A4 G4 B4 A4 G4"),
    "leaps": line(2, "F#4 D4 E4 C#5 D5 F#5 A5 A4 B4 G4 A4 F#4 D4 D5 D5 C#5"),
    "run": line(1, "D5 C#5 D5 D4 C#4 A4 E4 F#4 D4 D5 C#5 B4 C#5 F#5 A5 B5 "
                   "G5 F#5 E5 G5 F#5 E5 D5 C#5 B4 A4 G4 F#4 E4 G4 F#4 E4"),
    "climb": line(1, "D4 E4 F#4 G4 A4 E4 A4 G4 F#4 B4 A4 G4 A4 G4 F#4 E4 "
                     "D4 B3 B4 C#5 D5 C#5 B4 A4 G4 F#4 E4 B4 A4 B4 A4 G4"),
    "figure-high": line(FIGURE + FIGURE[:4] + [1] * 10,
                        "F#5 D5 E5 F#5 D5 E5 F#5 A4 B4 C#5 D5 E5 F#5 G5 "
                        "F#5 D5 E5 F#5 F#4 G4 A4 B4 A4 G4 A4 F#4 G4 A4"),
    "figure-low": line(FIGURE + FIGURE[:4] + [1] * 10,
                       "G4 B4 A4 G4 F#4 E4 F#4 E4 D4 E4 F#4 G4 A4 B4 "
                       "G4 B4 A4 B4 C#5 D5 A4 B4 C#5 D5 E5 F#5 G5 A5"),
    "broken": line(2, "F#5 A5 E5 A5 D5 F#5 C#5 F#5 B4 D5 A4 D5 B4 G5 A5 G5"),
}
for name, notes in VARIATIONS.items():
    assert sum(d for _, d in notes) == CYCLE // SIXTEENTH, name

# The order the canon line walks through: calm, busier, the sixteenths, the
# figures, once more, and back to the opening crotchets.
ORDER = ["crotchets", "descent", "quavers", "leaps", "run", "climb", "figure-high",
         "figure-low", "broken", "quavers", "leaps", "run", "climb", "figure-high",
         "figure-low", "broken", "crotchets"]

VOICES = 3
ENTRY = 1                          # cycles the ground plays alone
CYCLES = ENTRY + (VOICES - 1) + len(ORDER)
END = CYCLES * CYCLE               # where the final chord begins
FINAL = 2 * BAR                    # its length

# General MIDI: violins on channels 0-2, the cello on channel 3.
VIOLIN, CELLO = 40, 42
PANS = [40, 64, 88]


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def meta(kind, data):
    return bytes([0xFF, kind]) + vlq(len(data)) + data


def track(events):
    """events: (tick, order, bytes); note-offs (order 0) go before note-ons at a tick."""
    events.sort(key=lambda e: (e[0], e[1]))
    body = bytearray()
    now = 0
    for tick, _, data in events:
        body += vlq(tick - now) + data
        now = tick
    body += vlq(0) + meta(0x2F, b"")
    return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def tempo(bpm):
    return meta(0x51, struct.pack(">I", round(60_000_000 / bpm))[1:])


def tempo_track():
    ev = [(0, 1, meta(0x03, b"Canon in D")),
          (0, 1, meta(0x02, b"Johann Pachelbel (1653-1706), public domain")),
          (0, 1, meta(0x58, bytes([4, 2, 24, 8]))),
          (0, 1, meta(0x59, bytes([2, 0]))),          # D major
          (0, 1, tempo(TEMPO_BPM))]
    # Slow down through the last turn of the ground into the final chord.
    start = END - CYCLE
    for beat in range(8):
        ev.append((start + beat * TICKS, 1, tempo(TEMPO_BPM - 2 - 2 * beat)))
    ev.append((END, 1, tempo(TEMPO_BPM - 22)))
    return track(ev)


def setup(channel, name, program, pan, volume):
    return [(0, 1, meta(0x03, name.encode("ascii"))),
            (0, 1, bytes([0xB0 | channel, 7, volume])),
            (0, 1, bytes([0xB0 | channel, 10, pan])),
            (0, 1, bytes([0xB0 | channel, 91, 56])),   # reverb
            (0, 1, bytes([0xC0 | channel, program]))]


def note(ev, channel, start, length, key, velocity):
    # Played a little short of its value so repeated notes are heard as two.
    sounding = max(SIXTEENTH // 2, length - length // 12)
    ev.append((start, 2, bytes([0x90 | channel, key, velocity])))
    ev.append((start + sounding, 0, bytes([0x80 | channel, key, 0])))


def ending(ev, channel, keys, velocity):
    for key in keys:
        note(ev, channel, END, FINAL, key, velocity)
    ev.append((END + FINAL, 1, bytes([0xB0 | channel, 123, 0])))   # all notes off


def accent(position, base):
    """A gentle swell over each bar: strongest on its first beat."""
    beat = (position % BAR) // TICKS
    return base + (8, 0, 4, 0)[beat]


def bass_track():
    ev = setup(3, "Ground bass", CELLO, 64, 100)
    for cycle in range(CYCLES):
        t = cycle * CYCLE
        for key, d in GROUND:
            note(ev, 3, t, d * SIXTEENTH, key, accent(t, 66))
            t += d * SIXTEENTH
    ending(ev, 3, [pitch("D2"), pitch("D3")], 70)
    return track(ev)


def voice_track(index):
    channel = index
    ev = setup(channel, "Violin %d" % (index + 1), VIOLIN, PANS[index], 92)
    t = (ENTRY + index) * CYCLE
    for name in ORDER:
        for key, d in VARIATIONS[name]:
            note(ev, channel, t, d * SIXTEENTH, key, accent(t, 58))
            t += d * SIXTEENTH
    # A last turn of the ground for those who entered first, then the chord.
    while t < END:
        for key, d in VARIATIONS["crotchets" if index == 0 else "descent"]:
            note(ev, channel, t, d * SIXTEENTH, key, accent(t, 54))
            t += d * SIXTEENTH
    chord = [["D5", "F#5"], ["A4"], ["F#4", "D4"]][index]
    ending(ev, channel, [pitch(n) for n in chord], 60)
    return track(ev)


def canon():
    tracks = [tempo_track(), bass_track()] + [voice_track(i) for i in range(VOICES)]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TICKS)
    return header + b"".join(tracks)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "Music", "Canon in D.mid")
    data = canon()
    with open(out, "wb") as f:
        f.write(data)
    print("%s: %d bytes" % (os.path.normpath(out), len(data)))


if __name__ == "__main__":
    main()
