#!/usr/bin/env python3
"""Checks the shipped music folder: every MIDI file is a well-formed multi-track
file whose tracks each end with end-of-track and leave no note sounding, every
WAV file is plain PCM that the wave-audio device plays, the generators in tools/
still write exactly the committed files, and the English music notes describe
every piece and nothing else.

    check_music.py <data/Music folder> <tools folder>
"""

import os
import struct
import subprocess
import sys
import tempfile

failures = []


def fail(text):
    failures.append(text)


def vlq(data, pos):
    value = 0
    for _ in range(4):
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, pos
    raise ValueError("variable-length number longer than 4 bytes at %d" % pos)


def read_track(name, index, body):
    """Walks one track's events; returns (ticks, tempo changes [(tick, us/quarter)])."""
    pos, tick, status = 0, 0, None
    sounding = {}
    tempos = []
    ended = False
    while pos < len(body):
        if ended:
            fail("%s track %d: events after end-of-track" % (name, index))
            break
        delta, pos = vlq(body, pos)
        tick += delta
        first = body[pos]
        if first == 0xFF:
            kind = body[pos + 1]
            length, pos = vlq(body, pos + 2)
            data = body[pos:pos + length]
            pos += length
            if kind == 0x2F:
                ended = True
            elif kind == 0x51:
                tempos.append((tick, int.from_bytes(data, "big")))
            status = None
        elif first in (0xF0, 0xF7):
            length, pos = vlq(body, pos + 1)
            pos += length
            status = None
        else:
            if first & 0x80:
                status = first
                pos += 1
            elif status is None:
                raise ValueError("data byte without a status at tick %d" % tick)
            size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
            args = body[pos:pos + size]
            pos += size
            if any(a & 0x80 for a in args):
                raise ValueError("data byte above 127 at tick %d" % tick)
            kind, channel = status & 0xF0, status & 0x0F
            key = (channel, args[0]) if args else None
            if kind == 0x90 and args[1] > 0:
                sounding[key] = sounding.get(key, 0) + 1
            elif kind == 0x80 or (kind == 0x90 and args[1] == 0):
                if not sounding.get(key):
                    fail("%s track %d: note %d off without being on at tick %d" % (name, index, args[0], tick))
                else:
                    sounding[key] -= 1
    if pos != len(body):
        fail("%s track %d: last event runs past the chunk" % (name, index))
    if not ended:
        fail("%s track %d: no end-of-track event at its end" % (name, index))
    left = sorted(k[1] for k, n in sounding.items() if n)
    if left:
        fail("%s track %d: notes %s still sounding at the end" % (name, index, left))
    return tick, tempos


def seconds(ticks, division, tempos):
    tempos = sorted(tempos) or [(0, 500000)]
    if tempos[0][0] != 0:
        tempos.insert(0, (0, 500000))
    total = 0.0
    for i, (tick, us) in enumerate(tempos):
        upto = tempos[i + 1][0] if i + 1 < len(tempos) else ticks
        total += max(0, min(upto, ticks) - tick) * us / division / 1e6
    return total


def check_midi(path):
    name = os.path.basename(path)
    data = open(path, "rb").read()
    if data[:4] != b"MThd" or struct.unpack(">I", data[4:8])[0] != 6:
        fail("%s: no MIDI header" % name)
        return
    fmt, count, division = struct.unpack(">HHH", data[8:14])
    if fmt != 1 or division & 0x8000:
        fail("%s: format %d, division %#x (want format 1, ticks per quarter)" % (name, fmt, division))
    pos, tracks, longest, tempos = 14, 0, 0, []
    while pos < len(data):
        if data[pos:pos + 4] != b"MTrk":
            fail("%s: chunk %r at %d where a track should be" % (name, data[pos:pos + 4], pos))
            return
        length = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            fail("%s: track %d cut short" % (name, tracks))
            return
        try:
            ticks, track_tempos = read_track(name, tracks, body)
        except (ValueError, IndexError) as e:
            fail("%s track %d: %s" % (name, tracks, e))
            return
        longest = max(longest, ticks)
        tempos += track_tempos
        tracks += 1
        pos += 8 + length
    if tracks != count:
        fail("%s: header says %d tracks, file holds %d" % (name, count, tracks))
    if tracks < 4:
        fail("%s: %d tracks (want the tempo track and the voices)" % (name, tracks))
    length = seconds(longest, division, tempos)
    if not 90 <= length <= 600:
        fail("%s: plays %.0f s, not a few minutes" % (name, length))
    print("%s: format %d, %d tracks, %.0f s" % (name, fmt, tracks, length))


def check_wav(path):
    name = os.path.basename(path)
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE" or struct.unpack("<I", data[4:8])[0] != len(data) - 8:
        fail("%s: not a RIFF WAVE file of its own length" % name)
        return
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[pos + 8:pos + 24])
        elif tag == b"data":
            frames = size
        pos += 8 + size + (size & 1)
    if fmt is None or frames is None:
        fail("%s: no fmt or data chunk" % name)
        return
    tag, channels, rate, byte_rate, align, bits = fmt
    if tag != 1 or bits not in (8, 16) or align != channels * bits // 8 or byte_rate != rate * align:
        fail("%s: not plain 8- or 16-bit PCM: %s" % (name, fmt))
        return
    length = frames / byte_rate
    if not 10 <= length <= 120:
        fail("%s: plays %.1f s" % (name, length))
    if len(data) > 1024 * 1024:
        fail("%s: %d bytes, more than 1 MB" % (name, len(data)))
    print("%s: PCM %d Hz, %d bit, %d channel(s), %.1f s" % (name, rate, bits, channels, length))


def check_generators(music, tools):
    generated = {"Canon in D.mid": "make-canon.py", "Gentle Rain.wav": "make-rain.py"}
    with tempfile.TemporaryDirectory() as tmp:
        for piece, script in generated.items():
            out = os.path.join(tmp, piece)
            subprocess.run([sys.executable, os.path.join(tools, script), out], check=True,
                           stdout=subprocess.DEVNULL)
            committed = os.path.join(music, piece)
            if not os.path.isfile(committed):
                fail("%s is missing" % piece)
            elif open(out, "rb").read() != open(committed, "rb").read():
                fail("%s differs from what tools/%s writes: run it and commit the result" % (piece, script))


def check_notes(music):
    pieces = sorted(f for f in os.listdir(music) if os.path.isfile(os.path.join(music, f)))
    info = os.path.join(music, "Info")
    # One file of notes for every shipped language, in UTF-16 so that any system reads it.
    languages = os.path.join(os.path.dirname(music), "Language")
    codes = sorted(f[-8:-4] for f in os.listdir(languages) if f.lower().endswith(".ini"))
    notes = sorted(f[len("MusicInfo-"):-len(".dat")] for f in os.listdir(info)
                   if f.startswith("MusicInfo-") and f.endswith(".dat"))
    if "1033" not in codes:
        codes.append("1033")
    if sorted(codes) != notes:
        fail("music notes exist for %s, the shipped languages are %s" % (notes, sorted(codes)))
    for code in notes:
        name = "MusicInfo-%s.dat" % code
        raw = open(os.path.join(info, name), "rb").read()
        if not raw.startswith(b"\xff\xfe"):
            fail("%s: not UTF-16LE with a byte-order mark" % name)
            continue
        try:
            text = raw[2:].decode("utf-16-le")
        except UnicodeDecodeError:
            fail("%s: not valid UTF-16LE" % name)
            continue
        described = []
        for line in text.split("\r\n"):
            if not line:
                continue
            piece, equals, note = line.partition("=")
            if not equals or not note.strip():
                fail("%s: %r is not name=text" % (name, line))
            described.append(piece)
        if sorted(described) != pieces:
            fail("%s describes %s, the folder holds %s" % (name, sorted(described), pieces))


def main():
    music, tools = sys.argv[1], sys.argv[2]
    for f in sorted(os.listdir(music)):
        path = os.path.join(music, f)
        if f.lower().endswith(".mid"):
            check_midi(path)
        elif f.lower().endswith(".wav"):
            check_wav(path)
    check_generators(music, tools)
    check_notes(music)
    for text in failures:
        print("FAIL: " + text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
