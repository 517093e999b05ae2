#!/usr/bin/env python3
"""Benchmark package maker: deterministic mixed content, deflated and encrypted by our own code.

usage: make-package.py SFXPACK LAUNCHER_EXE WORK_DIR PACKAGE_OUT PID [--keep-archive]
                       [--mix standard|large|many]
       make-package.py --content-only WORK_DIR [--mix standard|large|many]

Writes 23 files (logs and text, executable-like binaries, incompressible data; about 155 MB) below
WORK_DIR/content (kept for later runs) and packs every one of them deflated and traditionally
encrypted (password: MD5 hex of PID) behind the launcher image and data segment that
`sfxpack create` lays out. Every central header says "made by system 11" and carries one extra
block (id 0x007F, 65 bytes); the local headers carry none. The shape of the packages the launcher
meets in the field. With --keep-archive an existing PACKAGE_OUT keeps its archive and only gets
the new launcher image in front (the archive's offsets are relative to its own start).
With --content-only only WORK_DIR/content is made (when missing), for the packing benchmark.
With --mix large the content is LARGE_FILES instead: six entries of 20-30 MB (three incompressible)
and 300 small files of 2-62 KB (about 178 MB). With --mix many it is MANY_FILES: 480 text and log
files of 20-250 KB, twelve code-like binaries of 3-8 MB and eight incompressible ones of 1-6 MB.
"""
import hashlib
import multiprocessing
import os
import random
import struct
import subprocess
import sys
import time
import zlib

MB = 1_000_000

# (relative name, kind, size in bytes)
FILES = [
    ("logs/service-1.log", "log", 11 * MB),
    ("logs/service-2.log", "log", 8 * MB),
    ("logs/install.log", "log", 6 * MB),
    ("logs/archive/2023-01.log", "log", 7 * MB),
    ("logs/archive/2023-02.log", "log", 7 * MB),
    ("logs/archive/2023-03.log", "log", 5 * MB),
    ("docs/readme.txt", "text", 1 * MB),
    ("docs/manual.txt", "text", 4 * MB),
    ("docs/changes.txt", "text", 2 * MB),
    ("docs/license.txt", "text", 200_000),
    ("app.exe", "code", 15 * MB),
    ("bin/core.dll", "code", 12 * MB),
    ("bin/render.dll", "code", 9 * MB),
    ("bin/net.dll", "code", 6 * MB),
    ("bin/plugins/codec.dll", "code", 5 * MB),
    ("bin/plugins/ui.dll", "code", 3 * MB),
    ("data/assets.pak", "random", 20 * MB),
    ("data/textures.pak", "random", 12 * MB),
    ("data/sounds.pak", "random", 9 * MB),
    ("data/video.bin", "random", 8 * MB),
    ("data/fonts.bin", "random", 2 * MB),
    ("data/small.bin", "random", 300_000),
    ("data/index.dat", "code", 2_500_000),
]

# The second package: a few large entries, half incompressible, and a few hundred small files.
LARGE_FILES = [
    ("media/intro.bin", "random", 28 * MB),
    ("media/levels.pak", "random", 24 * MB),
    ("media/voice.pak", "random", 20 * MB),
    ("logs/trace.log", "log", 30 * MB),
    ("bin/engine.dll", "code", 25 * MB),
    ("docs/reference.txt", "text", 22 * MB),
] + [("%s/item-%03d.%s" % (("conf", "scripts", "icons", "locale")[i % 4], i,
                              ("ini", "lua", "ico", "txt")[i % 4]),
      ("text", "code", "random", "text")[i % 4], 2_000 + (i * 7919) % 60_000)
     for i in range(300)]

# The third package, tuned for by neither of the others: mostly mid-sized entries (a few hundred
# text and log files of 20-250 KB beside a few dozen binaries of 1-8 MB), in nested folders.
MANY_FILES = [
    ("bin/%s/module-%02d.dll" % (("core", "ext", "tools")[i % 3], i), "code",
     3 * MB + (i * 611_953) % (5 * MB)) for i in range(12)
] + [
    ("res/packs/pack-%02d.pak" % i, "random", 1 * MB + (i * 1_299_709) % (5 * MB)) for i in range(8)
] + [
    ("%s/%02d/file-%03d.%s" % (("docs", "logs", "share/help")[i % 3], i % 20, i,
                               ("txt", "log", "html")[i % 3]),
     ("text", "log", "text")[i % 3], 20_000 + (i * 104_729) % 230_000)
    for i in range(480)
]

MIXES = {"standard": FILES, "large": LARGE_FILES, "many": MANY_FILES}

WORDS = ("request response session user module cache index thread worker queue timeout retry "
         "connected closed opened failed succeeded warning error info debug started stopped "
         "configuration update download upload checksum verified package installer service "
         "the a of to in for with on at by from value count bytes elapsed ms status").split()


def text_bytes(rng, size, log):
    lines = [" ".join(rng.choices(WORDS, k=rng.randint(4, 14))) for _ in range(4000)]
    levels = ["INFO", "DEBUG", "WARN", "ERROR"]
    out, total, stamp = [], 0, 1_672_531_200
    while total < size:
        if log:
            stamp += rng.randint(0, 3)
            line = "%d.%03d [%s] %s id=%d\n" % (stamp, rng.randint(0, 999), rng.choice(levels),
                                               rng.choice(lines), rng.randint(0, 99999))
        else:
            line = rng.choice(lines).capitalize() + ".\n"
        out.append(line)
        total += len(line)
    return "".join(out).encode()[:size]


def code_bytes(rng, size):
    # Short byte sequences drawn from a skewed vocabulary, with random operands mixed in: about
    # as compressible as machine code.
    vocabulary = [bytes(rng.choices(range(256), weights=[40 if b in (0, 0xFF, 0x48, 0x89, 0x8B, 0xE8)
                                                          else 1 for b in range(256)],
                                    k=rng.randint(2, 10))) for _ in range(3000)]
    parts, total = [], 0
    while total < size:
        chunk = b"".join(rng.choices(vocabulary, k=4096)) + rng.randbytes(rng.randint(64, 2048))
        parts.append(chunk)
        total += len(chunk)
    return b"".join(parts)[:size]


def write_content(root, files):
    for index, (name, kind, size) in enumerate(files):
        rng = random.Random(1000 + index)
        path = os.path.join(root, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if kind == "log" or kind == "text":
            data = text_bytes(rng, size, kind == "log")
        elif kind == "code":
            data = code_bytes(rng, size)
        else:
            data = rng.randbytes(size)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (1_700_000_000 + index * 60, 1_700_000_000 + index * 60))


CRC_TABLE = []
for _n in range(256):
    _c = _n
    for _ in range(8):
        _c = (0xEDB88320 ^ (_c >> 1)) if _c & 1 else _c >> 1
    CRC_TABLE.append(_c)


def traditional_keys(password):
    keys = [0x12345678, 0x23456789, 0x34567890]
    for byte in password:
        keys = update_keys(keys, byte)
    return keys


def update_keys(keys, plain):
    k0 = CRC_TABLE[(keys[0] ^ plain) & 0xFF] ^ (keys[0] >> 8)
    k1 = ((keys[1] + (k0 & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
    k2 = CRC_TABLE[(keys[2] ^ (k1 >> 24)) & 0xFF] ^ (keys[2] >> 8)
    return [k0, k1, k2]


def encrypt(plain, keys):
    """The traditional stream encryption; every plain byte updates the keys (one serial chain)."""
    table, (k0, k1, k2) = CRC_TABLE, keys
    out = bytearray(plain)
    for i, p in enumerate(plain):
        t = (k2 & 0xFFFF) | 2
        out[i] = p ^ (((t * (t ^ 1)) >> 8) & 0xFF)
        k0 = table[(k0 ^ p) & 0xFF] ^ (k0 >> 8)
        k1 = ((k1 + (k0 & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k2 = table[(k2 ^ (k1 >> 24)) & 0xFF] ^ (k2 >> 8)
    return bytes(out)


def dos_time(seconds):
    t = time.gmtime(seconds)
    return (t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2,
            (t.tm_year - 1980) << 9 | t.tm_mon << 5 | t.tm_mday)


def pack_entry(job):
    """Deflates and encrypts one file; returns (name, crc, sizes, times, encrypted data)."""
    index, root, name, password = job
    path = os.path.join(root, *name.split("/"))
    with open(path, "rb") as f:
        plain = f.read()
    crc = zlib.crc32(plain)
    packer = zlib.compressobj(6, zlib.DEFLATED, -15)
    deflated = packer.compress(plain) + packer.flush()
    # Eleven deterministic filler bytes, then the check byte: the CRC's high byte.
    header = bytes((index * 31 + k * 17) & 0xFF for k in range(11)) + bytes([crc >> 24])
    data = encrypt(header + deflated, traditional_keys(password.encode()))
    return name, crc, len(data), len(plain), dos_time(int(os.path.getmtime(path))), data


def split_package(path):
    """A package's launcher image with its data segment, and the archive behind them."""
    with open(path, "rb") as f:
        data = f.read()
    marker = data.index(bytes([0x0B, 0x0B, 0xAF, 0xAF, 0x0B, 0x0B]), 100000)
    (block_length,) = struct.unpack_from("<I", data, marker + 6)
    end = marker + 10 + block_length
    return data[:end], data[end:]


def launcher_prefix(sfxpack, launcher, work, pid):
    """The launcher image with its data segment, as sfxpack lays it out, without the archive."""
    tiny = os.path.join(work, "prefix-source")
    os.makedirs(tiny, exist_ok=True)
    with open(os.path.join(tiny, "x"), "wb") as f:
        f.write(b"x")
    tiny_package = os.path.join(work, "prefix.exe")
    subprocess.run([sfxpack, "create", "--stub", launcher, "--out", tiny_package, "--prog", "0",
                    "--pid", pid, "--encrypt", tiny], check=True, stdout=subprocess.DEVNULL)
    return split_package(tiny_package)[0]


def write_package(package, prefix, entries):
    central = bytearray()
    with open(package + ".part", "wb") as out:
        out.write(prefix)
        offset = 0
        for i, (name, crc, csize, usize, (dtime, ddate), data) in enumerate(entries):
            raw = name.encode()
            local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 1, 8, dtime, ddate, crc, csize,
                                usize, len(raw), 0) + raw
            extra_data = bytes((i * 7 + k) & 0xFF for k in range(65))
            extra = struct.pack("<HH", 0x007F, len(extra_data)) + extra_data
            # Made by system 11 (high byte), version 2.0; archive attribute set.
            central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, (11 << 8) | 20, 20, 1, 8,
                                   dtime, ddate, crc, csize, usize, len(raw), len(extra), 0, 0, 0,
                                   0x20, offset) + raw + extra
            out.write(local)
            out.write(data)
            offset += len(local) + len(data)
        out.write(central)
        out.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries),
                              len(central), offset, 0))
    os.replace(package + ".part", package)


def make_content(work, files):
    content = os.path.join(work, "content")
    if not os.path.isdir(content):
        write_content(content + ".part", files)
        os.rename(content + ".part", content)
    return content


def main():
    files = MIXES[sys.argv[sys.argv.index("--mix") + 1]] if "--mix" in sys.argv else FILES
    if sys.argv[1] == "--content-only":
        make_content(sys.argv[2], files)
        return
    sfxpack, launcher, work, package, pid = sys.argv[1:6]
    if "--keep-archive" in sys.argv[6:] and os.path.isfile(package):
        prefix = launcher_prefix(sfxpack, launcher, work, pid)
        archive = split_package(package)[1]
        with open(package + ".part", "wb") as out:
            out.write(prefix + archive)
        os.replace(package + ".part", package)
        return
    content = make_content(work, files)
    password = hashlib.md5(pid.encode()).hexdigest()
    jobs = [(i, content, name, password) for i, (name, _, _) in enumerate(files)]
    with multiprocessing.Pool(os.cpu_count() or 1) as pool:
        entries = pool.map(pack_entry, jobs, chunksize=1)
    write_package(package, launcher_prefix(sfxpack, launcher, work, pid), entries)


if __name__ == "__main__":
    main()
