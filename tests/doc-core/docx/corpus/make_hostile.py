#!/usr/bin/env python3
# Writes the hostile Word package of the fuzz seeds: one deflated entry that inflates past the
# reader's 64 MiB limit for one entry (so it fails), named 200 times by the central directory.
# A reader that neither charges nor remembers a failed entry inflates it 200 times.
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "..", "..", "..", "fuzz", "seeds", "repeated-failing-entry.docx")

name = b"word/document.xml"
deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
data = deflate.compress(bytes(65 << 20)) + deflate.flush()
local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0x0800, 8, 0, 0x0021, 0, len(data), 65 << 20, len(name), 0)
body = local + name + data
central = b""
for _ in range(200):
    central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0x0800, 8, 0, 0x0021, 0, len(data),
                           65 << 20, len(name), 0, 0, 0, 0, 0, 0) + name
end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 200, 200, len(central), len(body), 0)
with open(os.path.normpath(OUT), "wb") as f:
    f.write(body + central + end)
