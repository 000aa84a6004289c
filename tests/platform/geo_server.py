#!/usr/bin/env python3
"""A stand-in for the IP-geolocation service, for the client's tests.

Listens on a free loopback port, prints the port on its first line of output, and answers by
path: /full/json, /missing/json, /error/json, /slow/json, /garbage/json. Ends by itself after
the number of seconds given as its argument (the test also stops it by its process id).
"""
import http.server
import json
import sys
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


class Handler(http.server.BaseHTTPRequestHandler):
    def reply(self, status, body, content_type="application/json"):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        if self.headers.get("Accept") != "application/json":
            self.reply(406, json.dumps({"error": "wants JSON"}))
        elif self.path == "/full/json":
            self.reply(200, json.dumps(FULL))
        elif self.path == "/missing/json":
            self.reply(200, json.dumps(MISSING))
        elif self.path == "/error/json":
            self.reply(503, json.dumps({"error": {"title": "Unavailable"}}))
        elif self.path == "/garbage/json":
            self.reply(200, "<html>not json</html>", "text/html")
        elif self.path == "/slow/json":
            time.sleep(5)
            self.reply(200, json.dumps(FULL))
        else:
            self.reply(404, json.dumps({"error": "no such path"}))

    def log_message(self, *args):
        pass


def main():
    lifetime = float(sys.argv[1]) if len(sys.argv) > 1 else 60
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    threading.Timer(lifetime, server.shutdown).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
