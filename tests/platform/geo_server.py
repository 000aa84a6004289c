#!/usr/bin/env python3
"""A stand-in for the IP-geolocation service, for the client's tests.

Listens on a free loopback port, prints the port on its first line of output, and answers by
path: /full/json, /missing/json, /error/json, /slow/json, /garbage/json, /deep/json. It also
serves the shared HTTP helper's tests: /big (3 MB with its length), /big-unsized (3 MB ended by
closing the connection), /redirect?to=ADDRESS, /loop (redirects to itself), /echo (the request
as JSON). Ends by itself after the number of seconds given as its first argument (the test also
stops it by its process id). With --tls as second argument it serves https with a self-signed
certificate for 127.0.0.1 and prints "PORT CERTIFICATE-FILE" on its first line.
"""
import http.server
import json
import os
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import urllib.parse
import threading
import time

FULL = {
    "ip": "93.184.216.34",
    "hostname": "host.example.net",
    "city": "Kyiv",
    "region": "Kyiv City",
    "country": "UA",
    "loc": "50.4501,30.5234",
    "org": "AS15133 Example",
    "postal": "01001",
    "timezone": "Europe/Kyiv",
}
MISSING = {"ip": "10.1.2.3", "city": "Lviv", "postal": None, "hostname": 42}
# 100 000 levels of arrays under one key: about 200 KB.
DEEP = '{"ip": "1.2.3.4", "city": ' + "[" * 100000 + "]" * 100000 + "}"
BIG = 3 * 1024 * 1024


class Handler(http.server.BaseHTTPRequestHandler):
    def handle(self):
        # Clients that stop reading at their cap close the connection mid-body.
        try:
            super().handle()
        except (ConnectionError, ssl.SSLError):
            pass

    def reply(self, status, body, content_type="application/json"):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/big":
            self.reply(200, "x" * BIG, "text/plain")
        elif url.path == "/big-unsized":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.end_headers()
            for _ in range(BIG // 65536):
                self.wfile.write(b"x" * 65536)
        elif url.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", urllib.parse.parse_qs(url.query)["to"][0])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif url.path == "/loop":
            self.send_response(302)
            self.send_header("Location", "/loop")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif url.path == "/echo":
            self.echo()
        elif self.headers.get("Accept") != "application/json":
            self.reply(406, json.dumps({"error": "wants JSON"}))
        elif self.path == "/full/json":
            self.reply(200, json.dumps(FULL))
        elif self.path == "/missing/json":
            self.reply(200, json.dumps(MISSING))
        elif self.path == "/error/json":
            self.reply(503, json.dumps({"error": {"title": "Unavailable"}}))
        elif self.path == "/garbage/json":
            self.reply(200, "<html>not json</html>", "text/html")
        elif self.path == "/deep/json":
            self.reply(200, DEEP)
        elif self.path == "/slow/json":
            time.sleep(5)
            self.reply(200, json.dumps(FULL))
        else:
            self.reply(404, json.dumps({"error": "no such path"}))

    def do_POST(self):
        self.echo()

    def echo(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode() if length else ""
        self.reply(200, json.dumps({"method": self.command, "path": self.path,
                                    "test": self.headers.get("X-Test"), "body": body}))

    def log_message(self, *args):
        pass


def main():
    lifetime = float(sys.argv[1]) if len(sys.argv) > 1 else 60
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    folder = None
    if len(sys.argv) > 2 and sys.argv[2] == "--tls":
        folder = tempfile.mkdtemp(prefix="mavu-tls-")
        cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                        "-keyout", key, "-out", cert], check=True, capture_output=True)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        print(server.server_address[1], cert, flush=True)
    else:
        print(server.server_address[1], flush=True)
    timer = threading.Timer(lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    try:
        server.serve_forever()
    finally:
        if folder:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
