#!/usr/bin/env python3
"""Checks the publisher's one command: scripts/release --test makes a trial release
(throw-away certificate and catalogue key) and what it writes must be a release:
built from clean, the server folder with a catalogue whose signature verifies, 32-bit programs and a
32-bit setup program signed by the certificate with a time stamp from the
throw-away time-stamping service, the portable zip holding the same
programs with a SHA-256 that matches, and the home page linking both downloads.
Without its settings (the time-stamping service among them), or with a catalogue
key that is not the private half of the compiled-in one, the command must refuse
before it builds anything. The shipped
programs say they were built for release and carry neither the test build's
catalogue key nor its loopback update origin; scripts/package refuses the test
build's installation folder unless asked for a test package.

    check_release.py <repository root> <version> <test build's signing folder>
                     <test build's loopback origin> <test build's installation folder>
"""

import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "updater"))
from check_publish import der_signature  # noqa: E402  (r || s as DER for openssl)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def pe_machine(data):
    offset, = struct.unpack("<I", data[0x3C:0x40])
    if data[:2] != b"MZ" or data[offset:offset + 4] != b"PE\0\0":
        return None
    machine, = struct.unpack("<H", data[offset + 4:offset + 6])
    return machine


def read_ini(path):
    sections, current = {}, None
    for line in open(path, "rb").read().decode("ascii").split("\r\n"):
        if line.startswith("["):
            current = sections.setdefault(line[1:-1], {})
        elif "=" in line and current is not None:
            key, value = line.split("=", 1)
            current[key] = value
    return sections


# What osslsigncode says of a valid RFC 3161 stamp.
STAMPED = "Timestamp Server Signature verification: ok"


def verify_signature(signing, path):
    """The signature under the throw-away root, its time stamp under the dated root
    of the throw-away time-stamping authority."""
    return subprocess.run(["osslsigncode", "verify", "-CAfile", os.path.join(signing, "root.crt"),
                           "-TSA-CAfile", os.path.join(signing, "dated-root.crt"), "-in", path],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def release(root, out, env):
    return subprocess.run([os.path.join(root, "scripts", "release")] + out, env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def check_refusals(root, work):
    """Settings missing or not matching: refused before anything is built."""
    base = {k: v for k, v in os.environ.items() if not k.startswith("TARVEL_")}
    other_key = os.path.join(work, "other.key")
    subprocess.run(["openssl", "ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", other_key],
                   check=True)
    cert = os.path.join(root, "build", "release-signing", "signer.crt")
    cases = [
        ("no settings", {}, "TARVEL_CATALOGUE_KEY is not set"),
        ("a catalogue key that is not the compiled-in one's private half",
         {"TARVEL_CATALOGUE_KEY": "ab" * 64, "TARVEL_CATALOGUE_PRIVATE_KEY": other_key,
          "TARVEL_SIGNING_CERT": cert, "TARVEL_SIGNING_KEY": other_key,
          "TARVEL_TIMESTAMP_URL": "http://127.0.0.1:9/"},
         "is not the private half"),
        ("no time-stamping service",
         {"TARVEL_CATALOGUE_KEY": "ab" * 64, "TARVEL_CATALOGUE_PRIVATE_KEY": other_key,
          "TARVEL_SIGNING_CERT": cert, "TARVEL_SIGNING_KEY": other_key},
         "TARVEL_TIMESTAMP_URL is not set"),
        ("a time-stamping service that is no web address",
         {"TARVEL_CATALOGUE_KEY": "ab" * 64, "TARVEL_CATALOGUE_PRIVATE_KEY": other_key,
          "TARVEL_SIGNING_CERT": cert, "TARVEL_SIGNING_KEY": other_key, "TARVEL_TIMESTAMP_URL": "tsa.example"},
         "is not an http or https address"),
    ]
    for what, settings, said in cases:
        out = os.path.join(work, "refused")
        result = release(root, [out], dict(base, **settings))
        check(result.returncode != 0, "%s: the release ran" % what)
        check(said in result.stdout, "%s: the release does not say %r but:\n%s" % (what, said, result.stdout))
        check(not os.path.exists(os.path.join(out, "Tarvel3")), "%s: a server folder was written" % what)


SEAMS_BEGIN = re.compile(r"#\s*(ifdef\s+TARVEL_TEST_SEAMS\b|if\s+defined\s*\(?\s*TARVEL_TEST_SEAMS\b)")


def seam_names(root):
    """The names a test build's seams read (environment variables): every upper-case
    string in src/ between `#ifdef TARVEL_TEST_SEAMS` and its `#else` or `#endif`,
    so that a new seam is looked for without being listed here."""
    names = set()
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for file_name in files:
            if not file_name.endswith((".cpp", ".h")):
                continue
            inside, depth = False, 0
            for line in open(os.path.join(folder, file_name), encoding="utf-8").read().splitlines():
                directive = line.strip()
                if not inside:
                    inside, depth = bool(SEAMS_BEGIN.match(directive)), 0
                elif re.match(r"#\s*if", directive):
                    depth += 1
                elif re.match(r"#\s*endif", directive):
                    inside, depth = depth > 0, depth - 1
                elif re.match(r"#\s*(else|elif)", directive) and depth == 0:
                    inside = False
                else:
                    names.update(re.findall(r'"([A-Z][A-Z0-9_]{3,})"', line))
    return sorted(names)


def test_build_marks(signing, origin):
    """What only a test build compiles in: its catalogue key (X || Y, the end of the
    DER public key) and its loopback origin, as the programs may hold them."""
    key = open(os.path.join(signing, "catalogue.pub.der"), "rb").read()[-64:]
    host = origin.split("://", 1)[-1]
    return [("the test build's catalogue key", key),
            ("the loopback origin", origin.encode("utf-16-le")), ("the loopback origin", origin.encode()),
            ("the loopback host", host.encode("utf-16-le")), ("the loopback host", host.encode())]


def check_package_guard(root, test_dist, work):
    """The test build's installation folder is no release: refused, unless --test."""
    out = os.path.join(work, "guarded")
    env = dict(os.environ, TARVEL_PACKAGE_WORK=os.path.join(work, "package-work"))
    refused = subprocess.run([os.path.join(root, "scripts", "package"), "x64", test_dist, out], env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    check(refused.returncode != 0 and "not built for release" in refused.stdout,
          "scripts/package packed a test build:\n%s" % refused.stdout[-600:])
    check(not os.path.exists(out) or not os.listdir(out), "scripts/package wrote %s for a test build" % out)
    kinds = subprocess.run([sys.executable, os.path.join(root, "scripts", "lib", "build-kind"),
                            os.path.join(test_dist, "Tarvel.exe")], stdout=subprocess.PIPE, text=True).stdout
    check(kinds.startswith("tests "), "the test build's Tarvel.exe does not say it is one: %s" % kinds)


def check_trial_release(root, version, work, marks, seams):
    # What an earlier run left must not go into this one: the release builds from clean.
    stale = [os.path.join(root, "build", "release", "stale.txt"),
             os.path.join(root, "dist", "release", "stale.txt")]
    for path in stale:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        open(path, "w").write("left by an earlier release")
    out = os.path.join(work, "out")
    result = release(root, ["--test", out], dict(os.environ))
    print(result.stdout)
    if result.returncode != 0:
        failures.append("scripts/release --test failed")
        return
    for path in stale:
        check(not os.path.exists(path), "the release kept %s" % os.path.relpath(path, root))
    signing = os.path.join(root, "build", "release-signing")
    site = os.path.join(out, "Tarvel3")
    setup = os.path.join(site, "Tarvel-%s-setup.exe" % version)
    zip_path = os.path.join(site, "Tarvel-%s-portable.zip" % version)
    msi = os.path.join(site, "Tarvel-%s.msi" % version)
    for path in (setup, msi, zip_path, zip_path + ".sha256", os.path.join(site, "index.htm"),
                 os.path.join(site, "Update.ini"), os.path.join(site, "Update.ini.sig")):
        check(os.path.isfile(path), "%s is missing" % os.path.relpath(path, out))
    if failures:
        return

    # The catalogue's signature, with the public half of the throw-away key.
    pub = os.path.join(work, "catalogue.pub.pem")
    subprocess.run(["openssl", "ec", "-in", os.path.join(signing, "catalogue.key"), "-pubout", "-out", pub],
                   check=True, stderr=subprocess.DEVNULL)
    sig = os.path.join(work, "catalogue.sig.der")
    with open(sig, "wb") as f:
        f.write(der_signature(open(os.path.join(site, "Update.ini.sig"), "rb").read()))
    verified = subprocess.run(["openssl", "dgst", "-sha256", "-verify", pub, "-signature", sig,
                               os.path.join(site, "Update.ini")], stdout=subprocess.PIPE)
    check(verified.returncode == 0, "the catalogue's signature does not verify")

    # The programs: 32-bit, signed by the release's certificate, in the catalogue
    # with their hashes, and the same bytes in the zip.
    catalogue = read_ini(os.path.join(site, "Update.ini"))
    check(catalogue.get("Tarvel", {}).get("Version") == version, "the catalogue's Tarvel version")
    # Its own release takes it: the catalogue is published after the build, so its
    # serial is not below the release's compiled-in minimum, and it carries Expires.
    floor = open(os.path.join(root, "build", "release", "generated", "CatalogueFloor.h")).read()
    minimum = re.search(r"kMinimumCatalogueSerial = (\d+)ull", floor)
    serial = catalogue.get("Catalogue", {}).get("Serial", "")
    check(minimum is not None and serial.isdigit() and int(serial) >= int(minimum.group(1)),
          "the catalogue's serial %r is below the release's minimum %s" % (serial, minimum and minimum.group(1)))
    check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", catalogue.get("Catalogue", {}).get("Expires", "")),
          "the catalogue has no Expires: %s" % catalogue.get("Catalogue"))
    archive = zipfile.ZipFile(zip_path)
    names = set(archive.namelist())
    for program in ("Tarvel.exe", "Updater.exe", "Tarvel.scr"):
        served = os.path.join(site, "Update", program)
        if not os.path.isfile(served):
            failures.append("Update/%s is missing" % program)
            continue
        data = open(served, "rb").read()
        check(pe_machine(data) == 0x14C, "%s is not a 32-bit program" % program)
        for name in seams:
            check(name.encode("utf-16-le") not in data and name.encode() not in data,
                  "%s carries the test build's seam %s" % (program, name))
        for what, mark in marks:
            check(mark not in data, "%s carries %s" % (program, what))
        marker = "TarvelBuild".encode("utf-16-le") + b"\0\0"
        check(marker in data and "release".encode("utf-16-le") in data[data.find(marker):data.find(marker) + 64],
              "%s does not say it was built for release" % program)
        verify = verify_signature(signing, served)
        check(verify.returncode == 0, "%s: no valid signature:\n%s" % (program, verify.stdout[-600:]))
        check(STAMPED in verify.stdout, "%s: no valid time stamp:\n%s" % (program, verify.stdout[-600:]))
        in_zip = "Tarvel/" + os.path.basename(program)
        check(in_zip in names and archive.read(in_zip) == data, "%s is not in the zip as served" % in_zip)
    check(catalogue.get("Tarvel", {}).get("SHA256", "").lower() ==
          hashlib.sha256(open(os.path.join(site, "Update", "Tarvel.exe"), "rb").read()).hexdigest(),
          "the catalogue's SHA256 of Tarvel.exe")
    for name in names:
        base = name.rsplit("/", 1)[-1]
        check(not (base.startswith("Tarvel - ") or base in ("Update.ini", "Update.bat") or base.endswith(".tmp")),
              "the zip holds %s, which a run of the programs makes" % name)
    check(any(n.startswith("Tarvel/Language/") for n in names), "the zip has no language files")
    check("Tarvel/Help/1033/Help.chm" in names, "the zip has no English help")
    # Help reaches users inside the signed release alone, never through the catalogue;
    # the screen saver's section names the version its file carries.
    check("Help" not in catalogue and not os.path.exists(os.path.join(site, "Update", "Help")),
          "the catalogue publishes help")
    check(catalogue.get("Tarvel.scr", {}).get("Version") == version, "the catalogue's Tarvel.scr version")

    setup_data = open(setup, "rb").read()
    check(pe_machine(setup_data) == 0x14C, "the setup program is not a 32-bit program")
    verify = verify_signature(signing, setup)
    check(verify.returncode == 0, "the setup program has no valid signature:\n%s" % verify.stdout[-600:])
    check(STAMPED in verify.stdout, "the setup program has no valid time stamp:\n%s" % verify.stdout[-600:])

    # The MSI package: signed and stamped like the setup program, for 32-bit Windows
    # (its tables: check_msi.py), and the administrative templates beside it when
    # the tree has them.
    verify = verify_signature(signing, msi)
    check(verify.returncode == 0, "the MSI package has no valid signature:\n%s" % verify.stdout[-600:])
    check(STAMPED in verify.stdout, "the MSI package has no valid time stamp:\n%s" % verify.stdout[-600:])
    tables = subprocess.run([sys.executable, os.path.join(root, "tests", "release", "check_msi.py"), msi,
                             os.path.join(root, "src", "foundation", "Identity.h"), version, "x86"],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    check(tables.returncode == 0, "the MSI package's tables:\n%s" % tables.stdout[-600:])
    policies = os.path.join(root, "policies")
    if os.path.isdir(policies):
        for folder, _, names in os.walk(policies):
            for name in names:
                shipped = os.path.join(site, "policies", os.path.relpath(os.path.join(folder, name), policies))
                check(os.path.isfile(shipped) and open(shipped, "rb").read() ==
                      open(os.path.join(folder, name), "rb").read(),
                      "%s is not beside the MSI package" % os.path.relpath(shipped, out))

    digest = hashlib.sha256(open(zip_path, "rb").read()).hexdigest()
    check(open(zip_path + ".sha256").read().split() == [digest, os.path.basename(zip_path)],
          "the zip's .sha256 does not match it")
    home = open(os.path.join(site, "index.htm"), encoding="utf-8").read()
    for text in ('href="%s"' % os.path.basename(setup), 'href="%s"' % os.path.basename(zip_path), digest):
        check(text in home, "index.htm lacks %s" % text)


def main():
    root, version, signing, origin, test_dist = sys.argv[1:6]
    with tempfile.TemporaryDirectory() as work:
        check_package_guard(root, test_dist, work)
        seams = seam_names(root)
        check(len(seams) >= 2, "found only these seams in src/, the search is broken: %s" % seams)
        check_trial_release(root, version, work, test_build_marks(signing, origin), seams)
        check_refusals(root, work)
    for text in failures:
        print("FAIL: " + text)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
