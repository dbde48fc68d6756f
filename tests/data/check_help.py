#!/usr/bin/env python3
"""Checks the compiled help files: for every help source folder <code>/ with a
Help.hhp, the installation's Help/<code>/Help.chm must be a compiled help file
(ITSF header, ITSP directory) whose directory lists every page of the project,
its table of contents and its system file, each at the size of its source.
Every link of a page and of the table of contents must lead to a page of the
project and, with a #name, to an id on it. Every shipped language without a
guide of its own must have the English one.

    check_help.py <installation Help folder> <help sources folder> [<Language folder>]
"""

import os
import re
import struct
import sys

failures = []


def encint(data, pos):
    value = 0
    while True:
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, pos


def directory(data):
    """Reads a CHM's directory: {name: uncompressed length}."""
    if data[:4] != b"ITSF":
        raise ValueError("no ITSF signature")
    version, = struct.unpack("<I", data[4:8])
    if version not in (2, 3):
        raise ValueError("ITSF version %d" % version)
    dir_offset, dir_length = struct.unpack("<QQ", data[0x48:0x58])
    if dir_offset + dir_length > len(data):
        raise ValueError("directory runs past the end of the file")
    itsp = data[dir_offset:dir_offset + dir_length]
    if itsp[:4] != b"ITSP":
        raise ValueError("no ITSP directory header")
    header_length, = struct.unpack("<I", itsp[8:12])
    chunk_size, = struct.unpack("<I", itsp[0x10:0x14])
    chunks, = struct.unpack("<I", itsp[0x2C:0x30])
    entries = {}
    for i in range(chunks):
        chunk = itsp[header_length + i * chunk_size:header_length + (i + 1) * chunk_size]
        if len(chunk) != chunk_size:
            raise ValueError("directory chunk %d cut short" % i)
        if chunk[:4] != b"PMGL":
            continue                       # an index chunk (PMGI)
        free, = struct.unpack("<I", chunk[4:8])
        pos, end = 20, chunk_size - free
        while pos < end:
            length, pos = encint(chunk, pos)
            name = chunk[pos:pos + length].decode("utf-8")
            pos += length
            _section, pos = encint(chunk, pos)
            _offset, pos = encint(chunk, pos)
            size, pos = encint(chunk, pos)
            entries[name] = size
    return entries


def project(path):
    """The [OPTIONS] values and [FILES] list of a help project."""
    options, files, section = {}, [], None
    for line in open(path, encoding="ascii").read().splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1].upper()
        elif line and section == "OPTIONS" and "=" in line:
            key, value = line.split("=", 1)
            options[key.strip()] = value.strip()
        elif line and section == "FILES":
            files.append(line)
    return options, files


LINK = re.compile(r'(?:href|value)="([^"#:]*\.htm)(?:#([^"]*))?"', re.IGNORECASE)
ID = re.compile(r'\sid="([^"]*)"')


def check_links(code, src, files):
    """Links within the guide: to a page it holds, and to an id on that page.
    Links with a scheme (http:, mailto:) are left alone."""
    pages = [name for name in files if name.lower().endswith((".htm", ".html"))]
    ids = {}
    for name in pages:
        ids[name] = set(ID.findall(open(os.path.join(src, name), encoding="utf-8").read()))
    count = 0
    for name in pages + ["Help.hhc"]:
        text = open(os.path.join(src, name), encoding="utf-8", errors="replace").read()
        for target, anchor in LINK.findall(text):
            count += 1
            where = "%s: %s links to %s" % (code, name, target + ("#" + anchor if anchor else ""))
            if target not in ids:
                failures.append(where + ", which is not a page of the guide")
            elif anchor and anchor not in ids[target]:
                failures.append(where + ", which has no such id")
    print("%s: %d links within the guide" % (code, count))


def check(code, chm, src):
    if not os.path.isfile(chm):
        failures.append("%s: no Help.chm in the installation" % code)
        return
    try:
        entries = directory(open(chm, "rb").read())
    except (ValueError, struct.error, IndexError, UnicodeDecodeError) as e:
        failures.append("%s: not a compiled help file: %s" % (code, e))
        return
    options, files = project(os.path.join(src, "Help.hhp"))
    wanted = files + [options.get("Contents file", "Help.hhc")]
    for name in wanted:
        size = os.path.getsize(os.path.join(src, name))
        if "/" + name not in entries:
            failures.append("%s: %s is not in Help.chm" % (code, name))
        elif entries["/" + name] != size:
            failures.append("%s: %s holds %d bytes, its source %d" % (code, name, entries["/" + name], size))
    if "/#SYSTEM" not in entries:
        failures.append("%s: Help.chm has no #SYSTEM file" % code)
    topic = options.get("Default topic")
    if topic not in files:
        failures.append("%s: the default topic %r is not one of the pages" % (code, topic))
    for name in os.listdir(src):
        if name.lower().endswith((".htm", ".html", ".css")) and name not in files:
            failures.append("%s: %s is left out of Help.hhp" % (code, name))
    print("%s: Help.chm, %d entries, %d bytes" % (code, len(entries), os.path.getsize(chm)))


def language_code(file_name):
    """The code of a language file: the last four characters of its name."""
    name = os.path.splitext(file_name)[0]
    return name[-4:] if len(name) > 4 else name


def check_english_copies(installed, languages, codes):
    english = os.path.join(installed, "1033", "Help.chm")
    if not os.path.isfile(english):
        return                              # reported by check()
    for file_name in sorted(os.listdir(languages)):
        if not file_name.lower().endswith(".ini"):
            continue
        code = language_code(file_name)
        if code in codes:
            continue
        chm = os.path.join(installed, code, "Help.chm")
        if not os.path.isfile(chm):
            failures.append("%s (%s): no Help.chm in the installation" % (code, file_name))
        elif open(chm, "rb").read() != open(english, "rb").read():
            failures.append("%s (%s): Help.chm is not the English guide" % (code, file_name))
        else:
            print("%s: the English Help.chm" % code)


def main():
    installed, sources = sys.argv[1], sys.argv[2]
    codes = sorted(c for c in os.listdir(sources) if os.path.isfile(os.path.join(sources, c, "Help.hhp")))
    if not codes:
        failures.append("no help projects under %s" % sources)
    for code in codes:
        check_links(code, os.path.join(sources, code), project(os.path.join(sources, code, "Help.hhp"))[1])
        check(code, os.path.join(installed, code, "Help.chm"), os.path.join(sources, code))
    if len(sys.argv) > 3:
        check_english_copies(installed, sys.argv[3], codes)
    for text in failures:
        print("FAIL: " + text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
