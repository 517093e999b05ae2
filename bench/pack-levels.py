#!/usr/bin/env python3
"""Deflate encoders and levels on a content tree: total size and one thread's CPU seconds.

usage: pack-levels.py CONTENT_DIR [SEVEN_ZIP_ARCHIVE]

Every file is deflated whole by zlib (Python's, the system's) and by libdeflate (through ctypes,
libdeflate.so.0 of Debian's libdeflate0) at the levels sfxpack could use; a file that does not
shrink counts at its own size, as it would be stored. With the archive 7-Zip made of the same
tree, its packed sizes are summed beside them. This is how sfxpack's encoder and level were
chosen (docs/performance.md, "Packing").
"""
import ctypes
import os
import re
import subprocess
import sys
import time
import zlib

deflate = ctypes.CDLL("libdeflate.so.0")
deflate.libdeflate_alloc_compressor.restype = ctypes.c_void_p
deflate.libdeflate_deflate_compress.restype = ctypes.c_size_t
deflate.libdeflate_deflate_compress.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t,
                                                ctypes.c_void_p, ctypes.c_size_t]


def zlib_encoder(level):
    def compress(data):
        packer = zlib.compressobj(level, zlib.DEFLATED, -15, 9)
        return len(packer.compress(data) + packer.flush())
    return compress


def libdeflate_encoder(level):
    compressor = deflate.libdeflate_alloc_compressor(level)

    def compress(data):
        out = ctypes.create_string_buffer(max(1, len(data)))
        return deflate.libdeflate_deflate_compress(compressor, data, len(data), out,
                                                   max(0, len(data) - 1)) or len(data)
    return compress


def seven_zip_sizes(archive):
    listing = subprocess.run(["7z", "l", "-slt", archive], stdout=subprocess.PIPE, text=True,
                             check=True).stdout
    return sum(int(m) for m in re.findall(r"^Packed Size = (\d+)", listing, re.M))


def main():
    root = sys.argv[1]
    files = sorted(os.path.join(r, f) for r, _, fs in os.walk(root) for f in fs)
    contents = [open(f, "rb").read() for f in files]
    print("%d files, %d bytes" % (len(files), sum(map(len, contents))))
    if len(sys.argv) > 2:
        print("%-14s %12d bytes" % ("7-Zip", seven_zip_sizes(sys.argv[2])))
    encoders = [("zlib %d" % l, zlib_encoder(l)) for l in (6, 9)] + \
               [("libdeflate %d" % l, libdeflate_encoder(l)) for l in (6, 8, 9, 10, 12)]
    for name, compress in encoders:
        start, total = time.process_time(), 0
        for data in contents:
            total += min(compress(data), len(data))
        print("%-14s %12d bytes %7.2f s CPU" % (name, total, time.process_time() - start),
              flush=True)


if __name__ == "__main__":
    main()
