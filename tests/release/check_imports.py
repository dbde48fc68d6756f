#!/usr/bin/env python3
"""Holds every shipped program to importing Known DLLs only.

A DLL in a program's import table is looked for through the default search,
which starts with the program's own folder; only a Known DLL is always taken
from the system. So each program's import (and delay-import) table may name
only DLLs that are Known DLLs on every Windows Tarvel runs on, and everything
else goes through LazyImport (src/base/LazyImport.h), from the system folder.

Usage: check_imports.py <installation folder>...
Each folder must hold Tarvel.exe, Updater.exe and Tarvel.scr. The files are read
as PE files here, without Wine, so both architectures are checked alike.

Beside each file, the same reader is shown able to fail on it: a copy with
its kernel32 import renamed to a DLL that is no Known DLL must be refused, in
this run.
"""

import os
import struct
import sys

# The names under HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs
# that Windows 7, 8.1, 10 and 11 all hold (the lists differ between releases:
# Windows 7 also has wininet, urlmon and iertutil, later releases have dropped
# them, so they are left out, as is every DLL that was never Known: version,
# bcrypt, crypt32, wintrust, msimg32, winmm, comctl32, wtsapi32, uxtheme...).
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "gdi32.dll", "imagehlp.dll",
    "imm32.dll", "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll",
    "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll", "rpcrt4.dll",
    "sechost.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "wldap32.dll", "ws2_32.dll",
}

PROGRAMS = ("Tarvel.exe", "Updater.exe", "Tarvel.scr")
# The control's import: as long as "KERNEL32.dll", so it is written over it in place.
PLANTED = "WTSAPI32.dll"

IMPORT_DIRECTORY = 1
DELAY_IMPORT_DIRECTORY = 13


class PeError(Exception):
    pass


def u16(data, at):
    return struct.unpack_from("<H", data, at)[0]


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


class PeFile:
    """The parts of a PE file that locate its import tables."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeError("no MZ header")
        pe = u32(data, 0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        self.machine = u16(data, pe + 4)
        sections = u16(data, pe + 6)
        optional_size = u16(data, pe + 20)
        optional = pe + 24
        magic = u16(data, optional)
        if magic == 0x10B:
            directories = optional + 96
        elif magic == 0x20B:
            directories = optional + 112
        else:
            raise PeError("unknown optional header magic 0x%x" % magic)
        count = u32(data, directories - 4)
        self.directories = [
            (u32(data, directories + 8 * i), u32(data, directories + 8 * i + 4))
            for i in range(count)
        ]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            at = table + 40 * i
            virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from(
                "<IIII", data, at + 8)
            self.sections.append((virtual_address, max(virtual_size, raw_size), raw_pointer))

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise PeError("address 0x%x lies in no section" % rva)

    def text(self, rva):
        at = self.offset(rva)
        end = self.data.index(b"\0", at)
        return self.data[at:end].decode("ascii")

    def directory(self, index):
        return self.directories[index] if index < len(self.directories) else (0, 0)

    # Each table: its directory, the layout of an entry and which field holds the
    # RVA of the DLL's name; a zeroed entry ends it.
    TABLES = ((IMPORT_DIRECTORY, "<IIIII", 3), (DELAY_IMPORT_DIRECTORY, "<IIIIIIII", 1))

    def entries(self, directory, layout):
        rva, size = self.directory(directory)
        if not (rva and size):
            return
        at = self.offset(rva)
        while True:
            entry = struct.unpack_from(layout, self.data, at)
            if not any(entry):
                return
            yield entry
            at += struct.calcsize(layout)

    def imports(self):
        """The DLL names of the import and delay-import tables, as written."""
        return [self.text(entry[field])
                for directory, layout, field in self.TABLES
                for entry in self.entries(directory, layout)]

    def name_offset(self, name):
        """Where the import table writes the given DLL name (for the control)."""
        directory, layout, field = self.TABLES[0]
        for entry in self.entries(directory, layout):
            if self.text(entry[field]) == name:
                return self.offset(entry[field])
        raise PeError("%s is not imported" % name)


def unknown_imports(data):
    return [name for name in PeFile(data).imports() if name.lower() not in KNOWN_DLLS]


def planted_copy(data):
    """The program with its kernel32 import renamed to wtsapi32, which is no Known DLL."""
    pe = PeFile(data)
    kernel32 = next(name for name in pe.imports() if name.lower() == "kernel32.dll")
    replacement = PLANTED.encode("ascii")
    if len(kernel32) != len(replacement):
        raise PeError("the control needs names of one length")
    at = pe.name_offset(kernel32)
    planted = bytearray(data)
    planted[at:at + len(replacement)] = replacement
    return bytes(planted)


def main(folders):
    failures = []
    files = [os.path.join(folder, program) for folder in folders for program in PROGRAMS]

    for path in files:
        try:
            with open(path, "rb") as f:
                data = f.read()
            pe = PeFile(data)
            names = pe.imports()
            # The control: the same file with a planted import is refused.
            control = [name for name in unknown_imports(planted_copy(data))
                       if name not in unknown_imports(data)]
        except (OSError, PeError, ValueError, StopIteration, struct.error) as error:
            failures.append("%s: cannot read its imports: %s" % (path, error))
            continue
        if control != [PLANTED]:
            failures.append("%s: a planted %s import was not refused (found %r)"
                            % (path, PLANTED, control))
        unknown = [name for name in names if name.lower() not in KNOWN_DLLS]
        machine = {0x14C: "x86", 0x8664: "x64"}.get(pe.machine, hex(pe.machine))
        print("%s (%s): %s; with %s planted: refused" % (path, machine, ", ".join(names),
                                                          PLANTED))
        if unknown:
            failures.append("%s imports DLLs that are no Known DLLs: %s"
                            % (path, ", ".join(unknown)))

    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1:]))
