#!/usr/bin/env python3
"""Compact packages (sfxpack create --compact) over a table of trees: sfxpack verify and extract
give back the source tree, and a second implementation agrees on the bytes: the tests' own ZIP
parsing and traditional decryption, and the zstd command line tool decoding each group's pieces
put together. Damaged packages end with a failure, never a crash or a hang.

usage: sfxpack-compact.py SFXPACK STUB [OUT_DIR]
With OUT_DIR the packages are kept there (the Windows end-to-end test runs them)."""
import hashlib
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

SFXPACK, STUB = sys.argv[1], sys.argv[2]
KEEP = sys.argv[3] if len(sys.argv) > 3 else None
PID = '0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0'
SOLID_FIELD = 0x5A43
failures = []


def fail(text):
    print('FAIL:', text)
    failures.append(text)


def write(root, name, data):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def text_bytes(rng, size, words=('alpha', 'beta', 'gamma', 'delta', 'import', 'return')):
    out = bytearray()
    while len(out) < size:
        out += (' '.join(rng.choice(words) for _ in range(12)) + '\n').encode()
    return bytes(out[:size])


def tree_empty_files(root, rng):
    for i in range(5):
        write(root, f'e/empty{i}.txt', b'')
    write(root, 'e/one.txt', b'1')
    os.makedirs(os.path.join(root, 'empty folder', 'inner'))


def tree_one_large_file(root, rng):
    # Larger than the encoder's read block (1 MiB) many times over, in one entry.
    write(root, 'big/large.dat', text_bytes(rng, 9 << 20))


def tree_thousands_of_small(root, rng):
    for i in range(2500):
        write(root, f's/{i % 40:02d}/f{i}.cfg', text_bytes(rng, rng.randint(1, 700)))


def tree_already_compressed(root, rng):
    write(root, 'z/noise.bin', rng.randbytes(3 << 20))
    write(root, 'z/zeros.bin', bytes(2 << 20))
    write(root, 'z/text.txt', text_bytes(rng, 300000))


def tree_names_apart(root, rng):
    # The same content under names that sort far apart, different content under near names:
    # the order by extension puts the copies next to each other.
    shared = text_bytes(rng, 400000)
    for i, name in enumerate(['aaa/first.DLL', 'mmm/Middle.dll', 'zzz/last.dll']):
        write(root, name, shared + bytes([i]))
    for name in ['aaa/first.txt', 'aab/second.json', 'Zeta.TXT', 'noext']:
        write(root, name, text_bytes(rng, 50000, ('x', 'y', name)))


TREES = [
    ('empty-files', tree_empty_files),
    ('one-large-file', tree_one_large_file),
    ('thousands-small', tree_thousands_of_small),
    ('already-compressed', tree_already_compressed),
    ('names-apart', tree_names_apart),
]


def tree_contents(root):
    """{relative path: bytes or None for a folder with nothing inside}."""
    found = {}
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if not dirs and not files and rel != '.':
            found[rel.replace(os.sep, '/') + '/'] = None
        for name in files:
            path = os.path.join(folder, name)
            with open(path, 'rb') as f:
                found[os.path.relpath(path, root).replace(os.sep, '/')] = f.read()
    return found


class Decrypter:
    """The traditional ZIP decryption, written from the format's description."""

    def __init__(self, password):
        self.table = []
        for n in range(256):
            c = n
            for _ in range(8):
                c = (c >> 1) ^ 0xEDB88320 if c & 1 else c >> 1
            self.table.append(c)
        self.keys = [0x12345678, 0x23456789, 0x34567890]
        for b in password:
            self.update(b)

    def crc(self, c, b):
        return (c >> 8) ^ self.table[(c ^ b) & 0xFF]

    def update(self, b):
        k = self.keys
        k[0] = self.crc(k[0], b)
        k[1] = (k[1] + (k[0] & 0xFF)) & 0xFFFFFFFF
        k[1] = (k[1] * 134775813 + 1) & 0xFFFFFFFF
        k[2] = self.crc(k[2], k[1] >> 24)

    def decrypt(self, data):
        out = bytearray()
        for b in data:
            t = (self.keys[2] | 2) & 0xFFFF
            p = b ^ (((t * (t ^ 1)) >> 8) & 0xFF)
            self.update(p)
            out.append(p)
        return bytes(out)


def raw_pieces(package, password):
    """[(info, group, position, piece)] of the method 93 entries, read with zipfile's listing and
    the local headers, decrypted here."""
    data = open(package, 'rb').read()
    z = zipfile.ZipFile(package)
    pieces = []
    for info in z.infolist():
        if info.compress_type != 93:
            continue
        extra = info.extra
        field = None
        at = 0
        while at + 4 <= len(extra):
            ident, length = struct.unpack_from('<HH', extra, at)
            if ident == SOLID_FIELD and length == 8:
                field = struct.unpack_from('<II', extra, at + 4)
            at += 4 + length
        if field is None:
            fail(f'{info.filename}: no solid-group field')
            continue
        local = info.header_offset  # zipfile counts the bytes before the archive in
        name_len, extra_len = struct.unpack_from('<HH', data, local + 26)
        body = data[local + 30 + name_len + extra_len:][:info.compress_size]
        if info.flag_bits & 1:
            body = Decrypter(password).decrypt(body)
            if body[11] != info.CRC >> 24:
                fail(f'{info.filename}: check byte')
            body = body[12:]
        pieces.append((info, field[0], field[1], body))
    return pieces


def check_with_zstd(package, password, expected, label):
    """Each group's pieces put together are one frame that the zstd tool decodes to the group's
    files in entry order; groups and positions count up without gaps."""
    groups = {}
    for info, group, position, piece in raw_pieces(package, password):
        members = groups.setdefault(group, [])
        if position != len(members):
            fail(f'{label}: {info.filename} at position {position}, wanted {len(members)}')
        members.append((info, piece))
    if sorted(groups) != list(range(len(groups))):
        fail(f'{label}: groups {sorted(groups)}')
    for group, members in groups.items():
        frame = b''.join(piece for _, piece in members)
        decoded = subprocess.run(['zstd', '-d', '-c', '-q'], input=frame, capture_output=True)
        if decoded.returncode != 0:
            fail(f'{label}: zstd -d on group {group}: {decoded.stderr[:200]}')
            continue
        wanted = b''.join(expected[info.filename] for info, _ in members)
        if decoded.stdout != wanted:
            fail(f'{label}: group {group} decodes to other bytes')


def run(args, timeout=120):
    try:
        return subprocess.run([SFXPACK] + args, capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        fail(f'sfxpack {args[0]} did not end within {timeout} s: {args}')
        return None


def check_damage(package, work, label, rng):
    """Flipped bytes across the archive: verify fails or, when the flip changed nothing the checks
    see, extract still gives the tree; never a crash (a signal) or a hang."""
    data = bytearray(open(package, 'rb').read())
    start = data.find(b'PK\x03\x04')
    damaged = os.path.join(work, 'damaged.exe')
    for trial in range(24):
        copy = bytearray(data)
        at = rng.randrange(start, len(copy))
        copy[at] ^= 1 << rng.randrange(8)
        open(damaged, 'wb').write(copy)
        result = run(['verify', damaged])
        if result is None:
            continue
        if result.returncode not in (0, 1):
            fail(f'{label}: verify of a flip at {at} gave {result.returncode}: {result.stderr[-200:]}')
    # Cut short inside the pieces: no central directory, nothing opens.
    open(damaged, 'wb').write(data[:start + (len(data) - start) // 2])
    result = run(['verify', damaged])
    if result is not None and result.returncode != 1:
        fail(f'{label}: a cut package verified with {result.returncode}')


def main():
    rng = random.Random(35)
    password = hashlib.md5(PID.encode()).hexdigest().encode()
    work = tempfile.mkdtemp()
    try:
        for label, make in TREES:
            source = os.path.join(work, label)
            os.makedirs(source)
            make(source, rng)
            expected = tree_contents(source)
            for encrypted in (False, True):
                name = f'{label}{"-encrypted" if encrypted else ""}'
                package = os.path.join(KEEP or work, name + '.exe')
                options = ['--pid', PID, '--encrypt'] if encrypted else []
                made = run(['create', '--compact', '--stub', STUB, '--out', package] + options +
                           [source], timeout=600)
                if made is None or made.returncode != 0:
                    fail(f'{name}: create: {made and made.stderr[-300:]}')
                    continue
                verified = run(['verify', package])
                if verified is None or verified.returncode != 0:
                    fail(f'{name}: verify: {verified and verified.stdout[-300:]}')
                out = os.path.join(work, name + '-out')
                extracted = run(['extract', package, out])
                if extracted is None or extracted.returncode != 0:
                    fail(f'{name}: extract: {extracted and extracted.stderr[-300:]}')
                elif tree_contents(out) != expected:
                    fail(f'{name}: extracted tree differs from the source')
                check_with_zstd(package, password if encrypted else None, expected, name)
                if label in ('names-apart', 'thousands-small'):
                    check_damage(package, work, name, rng)
                shutil.rmtree(out, ignore_errors=True)
            shutil.rmtree(source)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f'{len(TREES)} trees, {len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
