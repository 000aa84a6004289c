#!/usr/bin/env python3
"""A stand-in for an OpenAI-compatible transcription service, for the client's tests.

Listens on a free loopback port and prints the port on its first line of output. POST
/v1/audio/transcriptions takes a multipart form (file, model); the model's name picks the
answer: "whisper-1" says what the WAV file held, "fail" is an error status whose message repeats
the key it was sent, "slow" answers after 5 s, "garbage" is not JSON, "silent" has an empty
text, "reset" drops the connection. Without the right key ("s3cret-key") when one is sent, it
refuses with 401. The model "moved TARGET" is answered by a 307 to TARGET (an address or a
path), where /again/v1/audio/transcriptions answers as the usual path does. GET /last gives the
last request's headers. Ends by itself after the number of
seconds given as its argument (the test also stops it by its process id).
"""
import email
import json
import struct
import time

import stand_in

KEY = "s3cret-key"
LAST = {}


def form_fields(content_type, body):
    message = email.message_from_bytes(
        b"Content-Type: " + content_type.encode() + b"\r\n\r\n" + body)
    fields = {}
    for part in message.get_payload():
        name = part.get_param("name", header="content-disposition")
        fields[name] = (part.get_filename(), part.get_content_type(),
                        part.get_payload(decode=True))
    return fields


def wav_summary(data):
    if data[:4] != b"RIFF" or data[8:16] != b"WAVEfmt ":
        return "not a WAV file"
    fmt, channels, rate, _, _, bits = struct.unpack("<HHIIHH", data[20:36])
    if data[36:40] != b"data":
        return "no data block"
    size = struct.unpack("<I", data[40:44])[0]
    samples = struct.unpack("<%dh" % (size // 2), data[44:44 + size])
    return "%d samples at %d Hz, %d channel, %d bits, format %d, first %s" % (
        len(samples), rate, channels, bits, fmt, samples[:3])


class Handler(stand_in.Handler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length)
        LAST.clear()
        LAST.update({k: v for k, v in self.headers.items()})
        if self.path not in ("/v1/audio/transcriptions", "/again/v1/audio/transcriptions"):
            return self.reply(404, json.dumps({"error": {"message": "Not Found"}}))
        authorization = self.headers.get("Authorization")
        if authorization is not None and authorization != "Bearer " + KEY:
            return self.reply(401, json.dumps({"error": {"message": "Incorrect API key"}}))
        fields = form_fields(self.headers.get("Content-Type", ""), raw)
        model = fields.get("model", (None, None, b""))[2].decode()
        if model.startswith("moved ") and self.path == "/v1/audio/transcriptions":
            self.send_response(307)
            self.send_header("Location", model[len("moved "):])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if model == "fail":
            said = authorization or "no key"
            return self.reply(500, json.dumps({"error": {"message": "broken, " + said}}))
        if model == "slow":
            time.sleep(5)
        if model == "garbage":
            return self.reply(200, "<html>not json</html>", "text/html")
        if model == "silent":
            return self.reply(200, json.dumps({"text": "  "}))
        if model == "reset":
            self.connection.shutdown(2)
            self.close_connection = True
            return
        name, kind, data = fields.get("file", (None, None, b""))
        self.reply(200, json.dumps({"text": " %s %s %s %s " % (model, name, kind, wav_summary(data))}))

    def do_GET(self):
        if self.path == "/last":
            return self.reply(200, json.dumps(LAST))
        self.reply(404, json.dumps({"error": "no such path"}))

    def log_message(self, *args):
        pass



if __name__ == "__main__":
    stand_in.serve(Handler)
