#!/usr/bin/env python3
"""The update server of the end-to-end tests: a site published with tools/publish
from a copy of an installation folder, served by nginx on a loopback port.

    update_site.py serve DIR PORT --tls T [--cert C]
                                      nginx on 127.0.0.1:PORT serving DIR/site over
                                      TLS with T/C.crt and T/C.key (C: server, the
                                      default; untrusted; wronghost), its
                                      configuration, logs and pid in DIR/nginx;
                                      --drip: the catalogue at one byte a second
    update_site.py stop DIR [PORT]    stops that nginx; with PORT, fails while anything
                                      still answers there
    update_site.py publish DIR KIND --dist D --next N --key K --publish P [--serial S]
                           [--published T] [--valid-days D] [--catalogue KEY=VALUE ...]
                           [--program F --as NAME]
        --serial, --published and --valid-days go to the publisher's tool; each
        --catalogue then sets a [Catalogue] value and signs the catalogue again, as
        someone holding only the catalogue key would, past the tool's own rules
        KIND: same       the installation folder as it is
              components same, with a language file the installation lacks
              tarvel     with the next Tarvel.exe
              updater    with the next Updater.exe
              tampered   with the next Tarvel.exe changed after its signing, its hash
                         in a catalogue signed again (only Authenticode can tell)
              forged     components, with the language's hash changed in the
                         catalogue after it was signed
              release    the installation folder as it is, Tarvel.scr included,
                         published now (later than every installed file's date)
              saver      release, with the next Tarvel.scr
              content    components, with a piece of mp3 music the installation lacks,
                         and a catalogue that also lists a help file and a playlist
                         (naming a share on another host), signed again with the
                         catalogue key, as whoever holds only that key would serve it
              impostor   release, with the program F (signed by us) published as NAME,
                         as whoever holds only the catalogue key would serve it
              slow       same, with a piece of music the installation lacks that
                         the server sends slowly (tens of seconds)
              expired    with the next Tarvel.exe signed again by our certificate
                         that expired at the end of 2020, without a time stamp
              expired-stamped  the same, time-stamped in mid-2020
              rekeyed    with the next Tarvel.exe signed again by a certificate in
                         our name from another key, issued by our trusted root
                         (made here, as anyone the authority misissued to would hold)

Prints what failed and exits 1 on failure.
"""

import argparse
import hashlib
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

# The slow piece and the rate it is sent at: about 30 s.
SLOW_MUSIC = "Slow piece.wav"
SLOW_BYTES = 3 * 1024 * 1024
SLOW_RATE = "100k"

# Old enough that no installed file counts as older than the server's.
PUBLISHED = "2000-01-01T00:00:00Z"

# A language only the server has, in the ANSI code page as translators save it.
EXTRA_LANGUAGE = ("Deutsch - 1031.ini",
                  "[UpdateForm]\r\nUpdateForm.Caption=Tarvel aktualisieren\r\n"
                  "LUpdateList.Caption=Bitte w\xe4hlen Sie die Komponenten:\r\n".encode("cp1252"))


def nginx_conf(folder, port, tls, cert, drip):
    run = os.path.join(folder, "nginx")
    temp = os.path.join(run, "temp")
    # Workers run as the user given here only when nginx starts as root; the site
    # lies in the build tree, which that user can read.
    user = "user root root;\n" if os.geteuid() == 0 else ""
    return f"""{user}daemon off;
worker_processes 1;
pid {run}/nginx.pid;
error_log {run}/error.log;
events {{ worker_connections 64; }}
http {{
    types {{ }}
    default_type application/octet-stream;
    access_log {run}/access.log;
    client_body_temp_path {temp}/body;
    proxy_temp_path {temp}/proxy;
    fastcgi_temp_path {temp}/fastcgi;
    uwsgi_temp_path {temp}/uwsgi;
    scgi_temp_path {temp}/scgi;
    server {{
        listen 127.0.0.1:{port} ssl;
        ssl_certificate {tls}/{cert}.crt;
        ssl_certificate_key {tls}/{cert}.key;
        root {folder}/site;
        # A slow line for the files named so.
        location /Tarvel3/Update/Music/Slow {{
            limit_rate {SLOW_RATE};
        }}
        {"location = /Tarvel3/Update.ini { limit_rate 1; postpone_output 0; }" if drip else ""}
    }}
}}
"""


def port_open(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=0.5):
            return True
    except OSError:
        return False


def serve(folder, port, tls, cert, drip=False):
    # Another server on the port would answer in place of this one.
    if port_open(port):
        raise RuntimeError("port %d is in use already" % port)
    run = os.path.join(folder, "nginx")
    os.makedirs(os.path.join(run, "temp"), exist_ok=True)
    os.makedirs(os.path.join(folder, "site"), exist_ok=True)
    conf = os.path.join(run, "nginx.conf")
    with open(conf, "w") as f:
        f.write(nginx_conf(folder, port, tls, cert, drip))
    with open(os.path.join(run, "stderr.log"), "wb") as log:
        process = subprocess.Popen(["nginx", "-c", conf, "-p", run], stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=log, start_new_session=True)
    for _ in range(100):
        if process.poll() is not None:
            with open(os.path.join(run, "stderr.log")) as f:
                raise RuntimeError("nginx ended at once: " + f.read())
        if port_open(port):
            return
        time.sleep(0.05)
    raise RuntimeError("nginx does not answer on port %d" % port)


def process_alive(pid):
    """Running, not a zombie that no parent has reaped yet (nginx outlives the
    command that started it)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except (OSError, IndexError):
        return False
    return state not in ("Z", "X")


def stop(folder, port=None):
    """Stops the nginx of folder and fails unless it is gone and, with a port, nothing
    answers there any more: a test of "no server" must not run against one."""
    pid_file = os.path.join(folder, "nginx", "nginx.pid")
    pid = None
    if os.path.exists(pid_file):
        with open(pid_file) as f:
            text = f.read().strip()
        pid = int(text) if text.isdigit() else None
    if pid is not None and process_alive(pid):
        os.kill(pid, signal.SIGTERM)
        for _ in range(100):
            if not process_alive(pid):
                break
            time.sleep(0.05)
        else:
            os.kill(pid, signal.SIGKILL)
            time.sleep(0.5)
        if process_alive(pid):
            raise RuntimeError("nginx (pid %d) survives its stop" % pid)
    if port is not None:
        # Workers may hold the listening socket a moment after the master.
        for _ in range(100):
            if not port_open(port):
                return
            time.sleep(0.05)
        raise RuntimeError("something still answers on port %d" % port)


def replace_value(catalogue, section, key, value):
    """The catalogue with section/key set to value (sections as the tool writes them)."""
    lines, current = [], None
    for line in catalogue.split("\r\n"):
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1]
        elif current == section and line.startswith(key + "="):
            line = key + "=" + value
        lines.append(line)
    return "\r\n".join(lines)


def tamper(site, key, publish_tool):
    """Changes bytes of the published Tarvel.exe inside its code, then gives the
    catalogue the new hash and signs it again."""
    program = os.path.join(site, "Tarvel3", "Update", "Tarvel.exe")
    with open(program, "r+b") as f:
        data = bytearray(f.read())
        # Well inside the first section, away from the headers and the signature.
        at = len(data) // 3
        for i in range(at, at + 16):
            data[i] ^= 0x5A
        f.seek(0)
        f.write(data)
    digest = hashlib.sha256(data).hexdigest()
    catalogue_path = os.path.join(site, "Tarvel3", "Update.ini")
    with open(catalogue_path, "rb") as f:
        catalogue = f.read().decode("ascii")
    with open(catalogue_path, "wb") as f:
        f.write(replace_value(catalogue, "Tarvel", "SHA256", digest).encode("ascii"))
    subprocess.run([sys.executable, publish_tool, "--key", key, "--sign-file", catalogue_path],
                   check=True)


# What only the catalogue key vouches for: a guide newer than the installed one, and a
# playlist whose entry sends the player (and the user's credentials) to a share.
HOSTILE_HELP = ("1033", b"ITSF" + b"\0" * 60)
HOSTILE_PLAYLIST = ("List.m3u", b"\\\\127.0.0.1\\share\\a.mp3\r\n")
EXTRA_MUSIC = ("Rain.mp3", b"ID3" + bytes(range(256)) * 8)


def add_hostile_content(site, key, publish_tool):
    """Lists a help file and a playlist in the published catalogue, puts them on the
    server and signs the catalogue again."""
    update = os.path.join(site, "Tarvel3", "Update")
    code, guide = HOSTILE_HELP
    name, playlist = HOSTILE_PLAYLIST
    for path, data in ((os.path.join(update, "Help", code, "Help.chm"), guide),
                       (os.path.join(update, "Music", name), playlist)):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    catalogue_path = os.path.join(site, "Tarvel3", "Update.ini")
    with open(catalogue_path, "rb") as f:
        catalogue = f.read().decode("ascii")
    catalogue = catalogue.replace("[Music]\r\n", "[Music]\r\n%s=%d\r\n" % (name, len(playlist)), 1)
    # Dated after every installed file, as an older catalogue listed help.
    for section, data in ((code, guide), (name, playlist)):
        catalogue += "\r\n[%s]\r\nModified=2030-01-01T00:00:00Z\r\nSHA256=%s\r\n" % (
            section, hashlib.sha256(data).hexdigest())
    catalogue += "[Help]\r\n%s=%d\r\n" % (code, len(guide))
    with open(catalogue_path, "wb") as f:
        f.write(catalogue.encode("ascii"))
    subprocess.run([sys.executable, publish_tool, "--key", key, "--sign-file", catalogue_path],
                   check=True)


def forge(site):
    """Changes the catalogue after its signing, as a man in the middle would."""
    catalogue_path = os.path.join(site, "Tarvel3", "Update.ini")
    with open(catalogue_path, "rb") as f:
        catalogue = f.read().decode("ascii")
    with open(catalogue_path, "wb") as f:
        f.write(replace_value(catalogue, EXTRA_LANGUAGE[0], "SHA256", "0" * 64).encode("ascii"))


# The signing folder's certificate that was valid only during 2020, and the
# throw-away time-stamping authority that stamps in mid-2020.
EXPIRED_STAMP_TIME = "1590969600"


def sign_expired(program, signing, stamped):
    """Signs the program again with our key's certificate that expired (lapsed.crt), stamped or not."""
    unsigned = program + ".unsigned"
    subprocess.run(["osslsigncode", "remove-signature", "-in", program, "-out", unsigned], check=True,
                   stdout=subprocess.DEVNULL)
    stamp = ["-TSA-certs", os.path.join(signing, "tsa.crt"), "-TSA-key", os.path.join(signing, "tsa.key"),
             "-TSA-time", EXPIRED_STAMP_TIME] if stamped else []
    os.remove(program)
    subprocess.run(["osslsigncode", "sign", "-certs", os.path.join(signing, "lapsed.crt"),
                    "-key", os.path.join(signing, "lapsed.key"), "-h", "sha256", "-n", "Tarvel"] + stamp +
                   ["-in", unsigned, "-out", program], check=True, stdout=subprocess.DEVNULL)
    os.remove(unsigned)


def resign_catalogue(site, key, publish_tool, values):
    """Sets [Catalogue] values after the tool's signing and signs again."""
    catalogue_path = os.path.join(site, "Tarvel3", "Update.ini")
    with open(catalogue_path, "rb") as f:
        catalogue = f.read().decode("ascii")
    for assignment in values:
        name, value = assignment.split("=", 1)
        changed = replace_value(catalogue, "Catalogue", name, value)
        if changed == catalogue:
            raise RuntimeError("the catalogue has no [Catalogue] %s to set" % name)
        catalogue = changed
    with open(catalogue_path, "wb") as f:
        f.write(catalogue.encode("ascii"))
    subprocess.run([sys.executable, publish_tool, "--key", key, "--sign-file", catalogue_path],
                   check=True)


def sign_rekeyed(program, signing):
    """Signs the program again with a certificate made now: our subject, a key of
    its own, issued by the trusted test root."""
    with tempfile.TemporaryDirectory() as work:
        key, request, cert, ext = (os.path.join(work, n) for n in ("k.pem", "r.csr", "c.pem", "ext.cnf"))
        with open(ext, "w") as f:
            f.write("basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                    "extendedKeyUsage=codeSigning\n")
        quiet = {"check": True, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        subprocess.run(["openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request,
                        "-subj", "/C=DE/O=Tarvel Test Publisher/CN=Tarvel Test Publisher"], **quiet)
        subprocess.run(["openssl", "x509", "-req", "-in", request, "-CA", os.path.join(signing, "root.crt"),
                        "-CAkey", os.path.join(signing, "root.key"), "-set_serial", str(int(time.time())),
                        "-days", "365", "-sha256", "-extfile", ext, "-out", cert], **quiet)
        unsigned = program + ".unsigned"
        subprocess.run(["osslsigncode", "remove-signature", "-in", program, "-out", unsigned], **quiet)
        os.remove(program)
        subprocess.run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-h", "sha256", "-n", "Tarvel",
                        "-in", unsigned, "-out", program], **quiet)
        os.remove(unsigned)


def publish(folder, kind, dist, next_dir, key, publish_tool, serial=None, published=None,
            valid_days=None, catalogue_values=(), program=None, as_name=None):
    with tempfile.TemporaryDirectory() as release:
        release = os.path.join(release, "release")
        shutil.copytree(dist, release)
        # The older kinds publish no screen saver: their tests predate Tarvel's own
        # screen saver being part of the installation.
        if kind not in ("release", "saver", "impostor"):
            for name in os.listdir(release):
                if name.lower().endswith(".scr"):
                    os.remove(os.path.join(release, name))
        if kind == "slow":
            with open(os.path.join(release, "Music", SLOW_MUSIC), "wb") as f:
                f.write(os.urandom(SLOW_BYTES))
        if kind == "saver":
            shutil.copyfile(os.path.join(next_dir, "Tarvel.scr"), os.path.join(release, "Tarvel.scr"))
        if kind == "impostor":
            if not program or not as_name or os.path.basename(as_name) != as_name:
                raise RuntimeError("impostor needs --program and a plain --as")
            shutil.copyfile(program, os.path.join(release, as_name))
        if kind == "content":
            music, data = EXTRA_MUSIC
            with open(os.path.join(release, "Music", music), "wb") as f:
                f.write(data)
        if kind in ("components", "forged", "content"):
            name, text = EXTRA_LANGUAGE
            os.makedirs(os.path.join(release, "Language"), exist_ok=True)
            with open(os.path.join(release, "Language", name), "wb") as f:
                f.write(text)
        if kind in ("tarvel", "tampered", "expired", "expired-stamped", "rekeyed"):
            shutil.copyfile(os.path.join(next_dir, "Tarvel.exe"), os.path.join(release, "Tarvel.exe"))
        if kind in ("expired", "expired-stamped"):
            sign_expired(os.path.join(release, "Tarvel.exe"), os.path.dirname(key), kind == "expired-stamped")
        if kind == "rekeyed":
            sign_rekeyed(os.path.join(release, "Tarvel.exe"), os.path.dirname(key))
        if kind == "updater":
            shutil.copyfile(os.path.join(next_dir, "Updater.exe"), os.path.join(release, "Updater.exe"))
        site = os.path.join(folder, "site")
        os.makedirs(site, exist_ok=True)
        # A real publisher stamps new files with the time of publishing.
        now = [] if kind in ("release", "saver", "impostor") else ["--now", PUBLISHED]
        if serial is not None:
            now += ["--serial", str(serial)]
        if published is not None:
            now += ["--published", published]
        if valid_days is not None:
            now += ["--valid-days", str(valid_days)]
        subprocess.run([sys.executable, publish_tool, "--key", key] + now + [release, site],
                       check=True, stdout=subprocess.DEVNULL)
    if kind == "tampered":
        tamper(site, key, publish_tool)
    if kind == "forged":
        forge(site)
    if kind == "content":
        add_hostile_content(site, key, publish_tool)
    if catalogue_values:
        resign_catalogue(site, key, publish_tool, catalogue_values)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["serve", "stop", "publish"])
    parser.add_argument("folder")
    parser.add_argument("arg", nargs="?")
    parser.add_argument("--dist")
    parser.add_argument("--next")
    parser.add_argument("--key")
    parser.add_argument("--publish")
    parser.add_argument("--tls")
    parser.add_argument("--drip", action="store_true",
                        help="serve the catalogue at one byte a second")
    parser.add_argument("--cert", default="server", choices=["server", "untrusted", "wronghost"])
    parser.add_argument("--serial", type=int)
    parser.add_argument("--published")
    parser.add_argument("--valid-days", type=int)
    parser.add_argument("--catalogue", action="append", default=[])
    parser.add_argument("--program")
    parser.add_argument("--as", dest="as_name")
    args = parser.parse_args(argv)
    try:
        if args.command == "serve":
            if not args.tls:
                parser.error("serve needs --tls")
            serve(args.folder, int(args.arg), args.tls, args.cert, args.drip)
        elif args.command == "stop":
            stop(args.folder, int(args.arg) if args.arg else None)
        else:
            if args.arg not in ("same", "components", "tarvel", "updater", "tampered", "forged",
                                "release", "saver", "impostor", "content", "slow", "expired",
                                "expired-stamped", "rekeyed"):
                parser.error("unknown kind of site: %s" % args.arg)
            publish(args.folder, args.arg, args.dist, args.next, args.key, args.publish, args.serial,
                    args.published, args.valid_days, args.catalogue, args.program, args.as_name)
    except (OSError, RuntimeError, subprocess.CalledProcessError) as error:
        print("update_site: %s" % error, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
