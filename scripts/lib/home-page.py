#!/usr/bin/env python3
"""Writes Tarvel's home page (index.htm of the server folder) to standard output.

    home-page.py VERSION SETUP ZIP
"""

import hashlib
import html
import os
import sys


def main():
    version, setup, zipfile = sys.argv[1:4]
    with open(zipfile, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()

    def link(path):
        name = os.path.basename(path)
        size = os.path.getsize(path) / (1024 * 1024)
        return '<a href="%s">%s</a> (%.1f MB)' % (html.escape(name, quote=True), html.escape(name), size)

    sys.stdout.write("""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Tarvel 3</title>
<style>
body {{ font-family: sans-serif; max-width: 42em; margin: 2em auto; line-height: 1.5; }}
h1 {{ color: #c00; }}
code {{ word-break: break-all; }}
</style>
</head>
<body>
<h1>Tarvel 3</h1>
<p>Tarvel protects your eyes by making you take regular breaks from the screen. It
sits in the notification area next to the clock, counts a work period down, warns
you shortly before it ends and then, for the length of a rest, turns the monitor
off, plays calm music or starts a screen saver. It speaks English, German, French,
Spanish, Russian, Chinese and Japanese, and keeps itself up to date.</p>

<h2>Download version {version}</h2>
<ul>
<li>Setup program: {setup}<br>
Installs Tarvel for you alone, without administrator rights, into
<code>%LOCALAPPDATA%\\Programs\\Tarvel</code>, with a Start-menu entry. Signed by
its publisher.</li>
<li>Portable zip: {zip}<br>
Unpack it to any folder you can write to and start <code>Tarvel.exe</code>.
SHA-256: <code>{digest}</code></li>
</ul>
</body>
</html>
""".format(version=html.escape(version), setup=link(setup), zip=link(zipfile), digest=digest))


if __name__ == "__main__":
    main()
