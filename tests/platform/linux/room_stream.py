#!/usr/bin/env python3
# room_stream.py QUEUE: the room of the listening tests as one continuous sound, written to
# standard output as 16-bit 16 kHz mono for pacat: silence, and each .raw file that appears in
# QUEUE, in name order, removed once written. A room does not fall silent between voices and a
# microphone hears it without a break; a player started for each phrase instead joins a null
# sink that has already sent its monitor the silence ahead, and the phrase's head is lost.
import os
import sys

queue = sys.argv[1]
silence = bytes(640)  # 20 ms; pacat's writes pace the loop
out = sys.stdout.buffer
try:
    while True:
        names = sorted(n for n in os.listdir(queue) if n.endswith(".raw"))
        if names:
            path = os.path.join(queue, names[0])
            with open(path, "rb") as f:
                out.write(f.read())
            os.remove(path)
        else:
            out.write(silence)
        out.flush()
except (BrokenPipeError, KeyboardInterrupt):
    pass
