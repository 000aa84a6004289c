"""The loopback server the stand-in services share: the port it listens on is the first line of
its standard output, and it ends after LIFETIME seconds (the first argument, default 60)."""

import http.server
import sys
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    """A request handler with the stand-ins' way of answering."""

    protocol_version = "HTTP/1.1"

    def reply(self, status, body, content_type="application/json"):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        try:
            self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that gave up (its time-out, its size cap) resets the connection: expected.
        pass


def serve(handler):
    lifetime = float(sys.argv[1]) if len(sys.argv) > 1 else 60
    server = Server(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    threading.Timer(lifetime, server.shutdown).start()
    server.serve_forever()
