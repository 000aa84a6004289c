#!/usr/bin/env python3
"""A stand-in for the translation service (LibreTranslate's interface) and for Wikipedia (its
search API and REST page summaries), for the clients' tests.

Listens on a free loopback port, prints the port on its first line of output, and answers by
what is asked: the phrase to translate, the search text, the title. The phrase "moved TARGET"
sent to /translate is answered by a 307 to TARGET (an address or a path), where
/again/translate translates as /translate does. GET /last gives the last translation request
as it arrived (headers and body). Ends by itself after the number of seconds
given as its argument (the test also stops it by its process id).
"""
import json
import time
import urllib.parse

import stand_in

KEY = "s3cret-key"
HUGE = 3 * 1024 * 1024
LAST = {}

TITLES = {
    "Albert Einstein": "Albert Einstein",
    "Київ": "Київ",
    "Mercury": "Mercury",
    "Ghost": "Ghost page",
    "Huge": "Huge",
    "Slow summary": "Slow summary",
}
SUMMARIES = {
    "Albert_Einstein": {
        "type": "standard",
        "title": "Albert Einstein",
        "extract": "Albert Einstein (14 March 1879 – 18 April 1955) was a German-born "
        "theoretical physicist. He developed the theory of relativity.",
    },
    "Київ": {
        "type": "standard",
        "title": "Київ",
        "extract": "Київ — столиця України. Місто стоїть на Дніпрі.",
    },
    "Mercury": {"type": "disambiguation", "title": "Mercury", "extract": "Mercury may refer to:"},
}


class Handler(stand_in.Handler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length)
        if self.path not in ("/translate", "/again/translate"):
            return self.reply(404, json.dumps({"error": "Not Found"}))
        LAST["headers"] = {k: v for k, v in self.headers.items()}
        LAST["body"] = raw.decode("utf-8", "replace")
        try:
            req = json.loads(raw)
        except ValueError:
            return self.reply(400, json.dumps({"error": "Invalid request: not JSON"}))
        if req.get("source") != "en" or req.get("format") != "text":
            return self.reply(400, json.dumps({"error": "Invalid request: source or format"}))
        if "api_key" in req and req["api_key"] != KEY:
            return self.reply(403, json.dumps({"error": "Invalid API key"}))
        q = req.get("q", "")
        if q.startswith("moved ") and self.path == "/translate":
            self.send_response(307)
            self.send_header("Location", q[len("moved "):])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if q == "fail":
            return self.reply(500, json.dumps({"error": "Internal error"}))
        if q == "fail bare":
            return self.reply(502, "<html>Bad gateway</html>", "text/html")
        if q == "slow":
            time.sleep(5)
        if q == "garbage":
            return self.reply(200, "<html>not json</html>", "text/html")
        if q == "empty":
            return self.reply(200, json.dumps({"translatedText": ""}))
        if q == "huge":
            return self.reply(200, json.dumps({"translatedText": "x" * HUGE}))
        if q == "deep":
            return self.reply(200, "[" * 200 + "]" * 200)
        # Every other phrase comes back tagged with its target, unchanged otherwise.
        self.reply(200, json.dumps({"translatedText": req["target"] + ": " + q}))

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/last":
            return self.reply(200, json.dumps(LAST))
        if url.path == "/w/api.php":
            args = urllib.parse.parse_qs(url.query, keep_blank_values=True)
            wanted = {"action": "query", "list": "search", "format": "json"}
            if any(args.get(k) != [v] for k, v in wanted.items()):
                return self.reply(400, json.dumps({"error": {"info": "bad arguments"}}))
            text = args.get("srsearch", [""])[0].strip()
            if text == "fail":
                return self.reply(503, json.dumps({"error": {"info": "Unavailable"}}))
            if text == "slow":
                time.sleep(5)
            if text == "garbage":
                return self.reply(200, "<html>not json</html>", "text/html")
            hits = [{"ns": 0, "title": TITLES[text]}] if text in TITLES else []
            return self.reply(200, json.dumps({"query": {"search": hits}}))
        prefix = "/api/rest_v1/page/summary/"
        if url.path.startswith(prefix):
            title = urllib.parse.unquote(url.path[len(prefix):])
            if title == "Huge":
                return self.reply(200, json.dumps({"type": "standard", "extract": "y" * HUGE}))
            if title == "Slow_summary":
                time.sleep(5)
            if title in SUMMARIES:
                return self.reply(200, json.dumps(SUMMARIES[title]))
            return self.reply(404, json.dumps({"title": "Not found."}))
        self.reply(404, json.dumps({"error": "no such path"}))

    def log_message(self, *args):
        pass



if __name__ == "__main__":
    stand_in.serve(Handler)
