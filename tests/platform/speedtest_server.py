#!/usr/bin/env python3
"""A stand-in LibreSpeed backend, for the speed-test client's tests and benchmark.

Listens on a free loopback port and prints the port on its first line of output. Paths:
  /ok/garbage.php?ckSize=N    N MiB of random bytes
  /ok/empty.php               takes a POST body, answers an empty 200 (a GET is a ping)
  /stall/garbage.php          accepts and answers nothing
  /error/garbage.php, /error/empty.php   HTTP 500
  /drop/garbage.php           promises N MiB, sends 1 MiB, then closes the connection
  /empty/garbage.php          an empty 200
  /short/garbage.php          a whole 200 of 1 KiB, whatever was asked for
  /redirect/garbage.php, /redirect/empty.php   302 and 307 (after taking the body) to /ok/
  /stats                      {"down_bytes", "down_seconds", "up_bytes", "up_seconds"}: what
                              the /ok endpoints moved since the last /reset, and the time
                              from the first byte to the last in each direction; "requests":
                              the requests each kind of endpoint had
  /reset                      starts the counts afresh
Ends by itself after the number of seconds given as its first argument (the test also stops it
by its process id).
"""
import http.server
import json
import os
import socket
import threading
import time
import urllib.parse

import stand_in

MIB = 1024 * 1024
PIECE = 64 * 1024
BLOCK = os.urandom(MIB)


class Counts:
    def __init__(self):
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        self.bytes = {"down": 0, "up": 0}
        self.requests = {}
        self.first = {"down": None, "up": None}
        self.last = {"down": None, "up": None}

    def add(self, direction, n, start):
        now = time.monotonic()
        with self.lock:
            if self.first[direction] is None or start < self.first[direction]:
                self.first[direction] = start
            self.bytes[direction] += n
            self.last[direction] = now

    def asked(self, kind):
        with self.lock:
            self.requests[kind] = self.requests.get(kind, 0) + 1

    def stats(self):
        with self.lock:
            out = {"requests": dict(self.requests)}
            for d in ("down", "up"):
                out[d + "_bytes"] = self.bytes[d]
                span = 0.0
                if self.first[d] is not None:
                    span = self.last[d] - self.first[d]
                out[d + "_seconds"] = span
            return out


COUNTS = Counts()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def small(self, status, body=b""):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Content-Type", "application/json")
        self.end_headers()
        self.wfile.write(body)

    def chunk_size(self, query):
        try:
            return max(1, min(1024, int(query.get("ckSize", ["4"])[0])))
        except ValueError:
            return 4

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        kind, _, name = url.path.strip("/").partition("/")
        if url.path == "/stats":
            return self.small(200, json.dumps(COUNTS.stats()).encode())
        if url.path == "/reset":
            with COUNTS.lock:
                COUNTS.reset()
            return self.small(200)
        COUNTS.asked(kind)
        if kind == "error":
            return self.small(500, b'{"error": "broken"}')
        if kind == "empty":
            return self.small(200)
        if kind == "short":
            return self.small(200, BLOCK[:1024])
        if kind == "redirect":
            return self.moved(302, "/ok/" + name + "?" + url.query)
        if kind == "stall":
            time.sleep(30)
            return
        if name == "empty.php":
            return self.small(200)
        if name != "garbage.php":
            return self.small(404)
        size = self.chunk_size(query) * MIB
        # A small send buffer: a piece counts as sent when it leaves, not when the kernel takes
        # it, so what a slow reader never took is not counted (loopback's own buffers grow to
        # megabytes).
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 64 * 1024)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.end_headers()
        sent = 0
        limit = MIB if kind == "drop" else size
        try:
            while sent < limit:
                start = time.monotonic()
                offset = sent % MIB
                piece = BLOCK[offset:offset + PIECE]
                self.wfile.write(piece)
                sent += len(piece)
                if kind == "ok":
                    COUNTS.add("down", len(piece), start)
        except (BrokenPipeError, ConnectionResetError):
            return
        if kind == "drop":
            self.wfile.flush()
            self.connection.shutdown(socket.SHUT_RDWR)
            self.close_connection = True

    def moved(self, status, location):
        self.send_response(status)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        kind, _, name = url.path.strip("/").partition("/")
        COUNTS.asked(kind)
        length = int(self.headers.get("Content-Length", "0"))
        if kind == "error":
            self.close_connection = True
            return self.small(500, b'{"error": "broken"}')
        left = length
        try:
            while left > 0:
                start = time.monotonic()
                data = self.rfile.read(min(PIECE, left))
                if not data:
                    return
                left -= len(data)
                if kind == "ok":
                    COUNTS.add("up", len(data), start)
        except (BrokenPipeError, ConnectionResetError):
            return
        if kind == "redirect":
            return self.moved(307, "/ok/" + name)
        self.small(200)

    def log_message(self, *args):
        pass



if __name__ == "__main__":
    stand_in.serve(Handler)
