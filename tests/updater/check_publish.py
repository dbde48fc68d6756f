#!/usr/bin/env python3
"""Checks the publisher's tool on a small release made of the staged programs and
a few data files: the catalogue's sections, keys, sizes, hashes and dates, a screen
saver's Version, Modified kept with --previous, the catalogue's Published and
Expires, serials ahead of their date refused, the signature (checked with openssl),
the server folder's paths, the release's help left out, and names outside ASCII,
help files and playlists refused.

    check_publish.py <tools/publish> <staged installation folder> <catalogue key>
                     <Tarvel version> <Updater version>
"""

import datetime
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def read_ini(path):
    """[(section, [(key, value)])] in file order, as the bytes stand."""
    sections = []
    with open(path, "rb") as f:
        text = f.read().decode("ascii")
    for line in text.split("\r\n"):
        if line.startswith("["):
            sections.append((line[1:-1], []))
        elif "=" in line:
            key, value = line.split("=", 1)
            sections[-1][1].append((key, value))
    return sections


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def der_signature(raw):
    """r || s back to DER, for openssl's verification."""
    def integer(value):
        value = value.lstrip(b"\0") or b"\0"
        if value[0] & 0x80:
            value = b"\0" + value
        return bytes([0x02, len(value)]) + value
    body = integer(raw[:32]) + integer(raw[32:])
    return bytes([0x30, len(body)]) + body


def run(tool, *args):
    return subprocess.run([sys.executable, tool] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def main(tool, dist, key, tarvel_version, updater_version):
    work = tempfile.mkdtemp(prefix="publish-")
    try:
        release = os.path.join(work, "release")
        for name in ("Tarvel.exe", "Updater.exe", "Tarvel.scr"):
            write(os.path.join(release, name), open(os.path.join(dist, name), "rb").read())
        files = {
            "Language/English.ini": b"[Message]\r\n",
            "Language/Deutsch - 1031.ini": b"[Message]\r\nMsgError=Fehler\r\n",
            "Music/Rain.mp3": b"ID3" + bytes(range(256)) * 40,
            "Music/Info/MusicInfo-1033.dat": b"Rain=Rain on leaves\r\n",
            "Tarvel.scr": open(os.path.join(dist, "Tarvel.scr"), "rb").read(),
        }
        for name, data in files.items():
            write(os.path.join(release, *name.split("/")), data)
        # The release's help, which ships inside the setup program alone.
        for code in ("1033", "1031"):
            write(os.path.join(release, "Help", code, "Help.chm"), b"ITSF" + code.encode() * 20)
        # Not part of a release: a settings file.
        write(os.path.join(release, "Tarvel.ini"), b"[Settings]\r\n")

        out1 = os.path.join(work, "out1")
        result = run(tool, "--key", key, "--now", "2026-12-15T10:00:00Z", release, out1)
        check(result.returncode == 0, "publish failed: %s" % result.stderr.decode())
        site = os.path.join(out1, "Tarvel3")
        catalogue = os.path.join(site, "Update.ini")
        sections = read_ini(catalogue)
        names = [s for s, _ in sections]
        expected_order = ["Catalogue", "Updater", "Tarvel", "Language", "Music", "MusicInfo", "Screen saver",
                          "Installation"]
        check(names[:8] == expected_order, "category sections in order: %s" % names[:8])
        check("Help" not in names and "1033" not in names, "no help in the catalogue: %s" % names)
        ini = {s: dict(k) for s, k in sections}
        first = ini.get("Catalogue", {})
        iso = "%Y-%m-%dT%H:%M:%SZ"
        check(re.fullmatch(r"[1-9]\d*", first.get("Serial", "")) is not None and
              re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", first.get("Published", "")) is not None
              and list(first) == ["Serial", "Published", "Expires"], "[Catalogue] is %s" % first)
        # By default: published now, valid for thirty days, the serial its time.
        published = datetime.datetime.strptime(first.get("Published", "2000-01-01T00:00:00Z"), iso)
        clock = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
        check(abs((clock - published).total_seconds()) < 600, "default Published is now: %s" % first)
        check(first.get("Expires") == (published + datetime.timedelta(days=30)).strftime(iso),
              "default Expires is Published + 30 days: %s" % first)
        check(first.get("Serial") == published.strftime("%Y%m%d%H%M%S"), "default Serial is Published: %s" % first)

        def sha(data):
            return hashlib.sha256(data).hexdigest()

        for section, name, version in (("Updater", "Updater.exe", updater_version),
                                       ("Tarvel", "Tarvel.exe", tarvel_version)):
            data = open(os.path.join(dist, name), "rb").read()
            check(ini.get(section) == {"Version": version, "Title": section, "FileName": name,
                                       "FileSize": str(len(data)), "SHA256": sha(data)},
                  "[%s] is %s" % (section, ini.get(section)))

        categories = {
            "Language": {"Deutsch - 1031.ini": "Language/Deutsch - 1031.ini", "English.ini": "Language/English.ini"},
            "Music": {"Rain.mp3": "Music/Rain.mp3"},
            "MusicInfo": {"MusicInfo-1033.dat": "Music/Info/MusicInfo-1033.dat"},
            # Tarvel's own screen saver belongs to the installation folder, not the system's.
            "Screen saver": {},
            "Installation": {"Tarvel.scr": "Tarvel.scr"},
        }
        server_paths = {}
        for section, keys in categories.items():
            listed = dict(next(k for s, k in sections if s == section))
            check(sorted(listed) == sorted(keys), "[%s] lists %s" % (section, sorted(listed)))
            for entry, source in keys.items():
                data = files[source]
                check(listed.get(entry) == str(len(data)), "[%s] %s size %s" % (section, entry, listed.get(entry)))
                # A screen saver is a program: its section names the version it carries.
                own = {"Version": tarvel_version} if entry.endswith(".scr") else {}
                check(ini.get(entry) == dict({"Modified": "2026-12-15T10:00:00Z", "SHA256": sha(data)}, **own),
                      "[%s] is %s" % (entry, ini.get(entry)))
                server = os.path.join(site, "Update", *server_paths.get(source, source).split("/"))
                check(os.path.isfile(server) and open(server, "rb").read() == data, "server copy of " + source)
        for name in ("Tarvel.exe", "Updater.exe"):
            check(os.path.isfile(os.path.join(site, "Update", name)), "server copy of " + name)
        check(not os.path.exists(os.path.join(site, "Update", "Tarvel.ini")), "the settings file is not published")
        check(not os.path.exists(os.path.join(site, "Update", "Help")), "the release's help is not published")

        # The signature: raw r || s over the catalogue's bytes, as openssl verifies it.
        raw = open(catalogue + ".sig", "rb").read()
        check(len(raw) == 64, "signature is r || s (%d bytes)" % len(raw))
        pub = os.path.join(work, "pub.pem")
        subprocess.run(["openssl", "ec", "-in", key, "-pubout", "-out", pub], stderr=subprocess.DEVNULL, check=True)

        def verifies(data_path, signature):
            write(os.path.join(work, "sig.der"), der_signature(signature))
            return subprocess.run(["openssl", "dgst", "-sha256", "-verify", pub, "-signature",
                                   os.path.join(work, "sig.der"), data_path],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE).returncode == 0
        check(verifies(catalogue, raw), "the signature verifies")
        tampered = os.path.join(work, "tampered.ini")
        write(tampered, open(catalogue, "rb").read().replace(b"2026-12-15", b"2026-12-16", 1))
        check(not verifies(tampered, raw), "a changed catalogue does not verify")

        # A second release: one language file changed, one added, the rest unchanged.
        write(os.path.join(release, "Language", "English.ini"), b"[Message]\r\nMsgError=Error!\r\n")
        write(os.path.join(release, "Language", "Francais - 1036.ini"), b"[Message]\r\n")
        out2 = os.path.join(work, "out2")
        result = run(tool, "--key", key, "--previous", catalogue, "--now", "2027-01-20T08:30:00Z", release, out2)
        check(result.returncode == 0, "second publish failed: %s" % result.stderr.decode())
        ini2 = {s: dict(k) for s, k in read_ini(os.path.join(out2, "Tarvel3", "Update.ini"))}
        serial1 = int(first.get("Serial", "0"))
        serial2 = int(ini2.get("Catalogue", {}).get("Serial", "0"))
        check(serial2 > serial1, "--previous: the serial grows (%d, then %d)" % (serial1, serial2))
        # A serial of its own: above the previous one, or refused.
        previous2 = os.path.join(out2, "Tarvel3", "Update.ini")
        for serial, accepted in ((serial2, False), (serial2 - 1, False), (serial2 + 5, True)):
            out = os.path.join(work, "out-serial")
            shutil.rmtree(out, ignore_errors=True)
            result = run(tool, "--key", key, "--previous", previous2, "--serial", str(serial), release, out)
            given = os.path.join(out, "Tarvel3", "Update.ini")
            if accepted:
                written = {k: v for s_, kv in (read_ini(given) if os.path.isfile(given) else [])
                           if s_ == "Catalogue" for k, v in kv}
                check(result.returncode == 0 and written.get("Serial") == str(serial),
                      "--serial %d above the previous one is written: %s" % (serial, written))
            else:
                check(result.returncode != 0 and b"serial" in result.stderr and not os.path.exists(given),
                      "--serial %d, not above the previous %d, is refused" % (serial, serial2))
        # Dates of its own: Published and Expires as given, the serial from Published;
        # a serial more than a day ahead of Published, a Published after tomorrow, an
        # Expires not after Published are refused, and nothing is published then.
        tomorrow = (clock + datetime.timedelta(hours=23)).strftime(iso)
        after_tomorrow = (clock + datetime.timedelta(days=1, hours=1)).strftime(iso)
        for name, arguments, catalogue_then in (
                ("--published", ["--published", "2026-11-01T09:00:00Z"],
                 {"Serial": "20261101090000", "Published": "2026-11-01T09:00:00Z", "Expires": "2026-12-01T09:00:00Z"}),
                ("--valid-days", ["--published", "2026-11-01T09:00:00Z", "--valid-days", "7"],
                 {"Serial": "20261101090000", "Published": "2026-11-01T09:00:00Z", "Expires": "2026-11-08T09:00:00Z"}),
                ("--expires", ["--published", "2026-11-01T09:00:00Z", "--expires", "2026-11-01T09:00:01Z"],
                 {"Serial": "20261101090000", "Published": "2026-11-01T09:00:00Z", "Expires": "2026-11-01T09:00:01Z"}),
                ("a serial a day ahead", ["--published", "2026-11-01T09:00:00Z", "--serial", "20261102090000"],
                 {"Serial": "20261102090000", "Published": "2026-11-01T09:00:00Z", "Expires": "2026-12-01T09:00:00Z"}),
                ("Published tomorrow", ["--published", tomorrow], {"Published": tomorrow}),
                ("a serial more than a day ahead", ["--published", "2026-11-01T09:00:00Z", "--serial", "20261102090001"],
                 None),
                ("the largest serial", ["--serial", "9999999999999999999"], None),
                ("Published after tomorrow", ["--published", after_tomorrow], None),
                ("Expires as Published", ["--published", "2026-11-01T09:00:00Z", "--expires", "2026-11-01T09:00:00Z"],
                 None),
                ("Expires before Published", ["--expires", "2020-01-01T00:00:00Z"], None),
                ("Expires without its zone", ["--expires", "2030-01-01T00:00:00"], None),
                ("both --expires and --valid-days", ["--expires", "2030-01-01T00:00:00Z", "--valid-days", "3"], None),
                ("no valid day", ["--valid-days", "0"], None)):
            out = os.path.join(work, "out-dates")
            shutil.rmtree(out, ignore_errors=True)
            result = run(tool, "--key", key, *arguments, release, out)
            given = os.path.join(out, "Tarvel3", "Update.ini")
            if catalogue_then is None:
                check(result.returncode != 0 and b"publish:" in result.stderr and not os.path.exists(given),
                      "%s is refused: %s" % (name, result.stderr.decode()))
                continue
            written = {k: v for s_, kv in (read_ini(given) if os.path.isfile(given) else []) if s_ == "Catalogue"
                       for k, v in kv}
            check(result.returncode == 0 and all(written.get(k) == v for k, v in catalogue_then.items()),
                  "%s is written: %s %s" % (name, written, result.stderr.decode()))
        # A previous catalogue whose serial runs ahead (signed under the old rules):
        # the next default serial would be refused by the Updater, so the tool refuses.
        ahead = os.path.join(work, "ahead.ini")
        write(ahead, b"[Catalogue]\r\nSerial=9999999999999999990\r\n")
        out = os.path.join(work, "out-ahead")
        result = run(tool, "--key", key, "--previous", ahead, release, out)
        check(result.returncode != 0 and b"ahead" in result.stderr and
              not os.path.exists(os.path.join(out, "Tarvel3", "Update.ini")),
              "a previous serial ahead of its time is refused: %s" % result.stderr.decode())

        for key_name, modified in (("English.ini", "2027-01-20T08:30:00Z"), ("Francais - 1036.ini", "2027-01-20T08:30:00Z"),
                                   ("Deutsch - 1031.ini", "2026-12-15T10:00:00Z"), ("Tarvel.scr", "2026-12-15T10:00:00Z"),
                                   ("MusicInfo-1033.dat", "2026-12-15T10:00:00Z")):
            check(ini2.get(key_name, {}).get("Modified") == modified,
                  "--previous: %s Modified %s" % (key_name, ini2.get(key_name)))
        # Without --now the date is the current one, in ISO 8601 UTC.
        result = run(tool, "--key", key, release, os.path.join(work, "out3"))
        ini3 = {s: dict(k) for s, k in read_ini(os.path.join(work, "out3", "Tarvel3", "Update.ini"))}
        check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", ini3.get("English.ini", {}).get("Modified", ""))
              is not None, "default Modified is ISO UTC: %s" % ini3.get("English.ini"))

        # Names outside ASCII are refused, and so is what the Updater would refuse: help
        # anywhere, a playlist, a file of another kind (and so none named like the
        # catalogue's own section). Nothing is published then.
        refused = (("Language/Français - 1036.ini", b"ASCII"), ("Music/Regen\u00e4.mp3", b"ASCII"),
                   ("Music/Info/日本.dat", b"ASCII"),
                   ("Language/Help.chm", b"signed release"), ("Music/Guide.CHM", b"signed release"),
                   ("Music/Rain.m3u", b"holds only"), ("Language/catalogue", b"holds only"),
                   ("Music/Info/version.dll", b"holds only"))
        for bad, says in refused:
            bad_release = os.path.join(work, "bad")
            shutil.rmtree(bad_release, ignore_errors=True)
            shutil.copytree(release, bad_release)
            write(os.path.join(bad_release, *bad.split("/")), b"x")
            out = os.path.join(work, "out-bad")
            result = run(tool, "--key", key, bad_release, out)
            check(result.returncode != 0 and says in result.stderr, "refuses %s: %s" % (bad, result.stderr))
            check(not os.path.exists(os.path.join(out, "Tarvel3", "Update.ini")), "nothing published for " + bad)
        # A release without a program.
        os.remove(os.path.join(release, "Updater.exe"))
        check(run(tool, "--key", key, release, os.path.join(work, "out4")).returncode != 0,
              "a release without Updater.exe is refused")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    main(*sys.argv[1:])
    for failure in failures:
        print("FAIL:", failure)
    print("%s" % ("publish tool checks failed" if failures else "publish tool checks passed"))
    sys.exit(1 if failures else 0)
