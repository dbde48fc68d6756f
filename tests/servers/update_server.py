#!/usr/bin/env python3
"""A scripted loopback web server for the Updater's tests.

Serves DIR/www on 127.0.0.1 at a free port, which it writes to DIR/port, and the
same on a second one (DIR/otherport, written first) for redirects to another
port. Before
each request it reads DIR/rules.json (when present): an object from URL path
(decoded, e.g. "/Tarvel3/Update/Screen Saver/a b.scr") to what that path does:
  "status": n          answer with that status and a short body
  "stall": "headers"   accept the request and send nothing
  "stall": "body"      send the headers and the first bytes, then nothing
  "truncate": n        announce the whole length, send n bytes, close
  "trickle": n         send the body n bytes at a time, one piece every 50 ms
  "drip": n            the same for the whole answer, its headers included
  "no_length": true    send the body without Content-Length, then close
  "redirect": "url"    answer 302 with that Location ("{port}" becomes the
                       first port, "{otherport}" the second)
  "set_cookie": "a=b"  add a Set-Cookie header
  "require_cookie": "a=b"  answer 403 unless the request's Cookie holds it
Every request is appended to DIR/requests.log as one JSON line with the raw
path, the headers in the order they came (repeated headers kept) and the port.
"""
import json
import os
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

base = sys.argv[1]
www = os.path.join(base, "www")
log_lock = threading.Lock()


def rules():
    try:
        with open(os.path.join(base, "rules.json"), encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = urllib.parse.unquote(self.path.split("?")[0])
        with log_lock, open(os.path.join(base, "requests.log"), "a", encoding="utf-8") as f:
            f.write(json.dumps({"raw": self.path, "path": path,
                                "headers": list(self.headers.items()),
                                "port": self.server.server_address[1]}) + "\n")
        rule = rules().get(path, {})
        if rule.get("stall") == "headers":
            time.sleep(600)
            return
        want = rule.get("require_cookie")
        if want and want not in (self.headers.get("Cookie") or ""):
            return self.plain(403)
        if "status" in rule:
            return self.plain(rule["status"])
        if "redirect" in rule:
            location = (rule["redirect"].replace("{port}", str(server.server_address[1]))
                        .replace("{otherport}", str(other.server_address[1])))
            return self.plain(302, [("Location", location)])
        file = os.path.join(www, path.lstrip("/"))
        if not os.path.isfile(file):
            return self.plain(404)
        with open(file, "rb") as f:
            body = f.read()
        if "drip" in rule:
            answer = (b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                      b"Content-Length: %d\r\n\r\n" % len(body)) + body
            step = rule["drip"]
            try:
                for at in range(0, len(answer), step):
                    self.wfile.write(answer[at:at + step])
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass
            self.close_connection = True
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if rule.get("set_cookie"):
            self.send_header("Set-Cookie", rule["set_cookie"] + "; Path=/")
        if rule.get("no_length"):
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if rule.get("stall") == "body":
            self.wfile.write(body[:10])
            self.wfile.flush()
            time.sleep(600)
            return
        if "trickle" in rule:
            # A slow line: the body in small pieces, one every 50 ms.
            step = rule["trickle"]
            try:
                for at in range(0, len(body), step):
                    self.wfile.write(body[at:at + step])
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass
            return
        if "truncate" in rule:
            self.wfile.write(body[:rule["truncate"]])
            self.wfile.flush()
            self.close_connection = True
            return
        self.wfile.write(body)

    def plain(self, status, headers=()):
        body = b"no"
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
other = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
other.daemon_threads = True
threading.Thread(target=other.serve_forever, daemon=True).start()
with open(os.path.join(base, "otherport"), "w") as f:
    f.write(str(other.server_address[1]))
with open(os.path.join(base, "port.tmp"), "w") as f:
    f.write(str(server.server_address[1]))
os.replace(os.path.join(base, "port.tmp"), os.path.join(base, "port"))
server.serve_forever()
