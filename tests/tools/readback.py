#!/usr/bin/env python3
"""Reads resources back from `llvm-readobj --coff-resources` output and PE/ICO/VERSIONINFO bytes
with the tests' own small decoders (not sfxpack's), for sfxpack-resources.sh and the Wine test."""
import re
import struct
import subprocess
import sys


def resources(path):
    """{(type, name, language): bytes} as llvm-readobj reports them."""
    text = subprocess.run(['llvm-readobj', '--coff-resources', path], check=True,
                          capture_output=True, text=True).stdout
    found, key, data = {}, [None, None, None], None
    for line in text.splitlines():
        s = line.strip()
        m = re.match(r'(Type|Name|Language): (.*?)\s*\[$', s)
        if m and data is None:
            level = ['Type', 'Name', 'Language'].index(m.group(1))
            ident = re.search(r'\(ID (\d+)\)', m.group(2))
            key[level] = int(ident.group(1)) if ident else m.group(2)
            continue
        if s == 'Data (':
            data = bytearray()
        elif data is not None and s == ')':
            found[tuple(key)] = bytes(data)
            data = None
        elif data is not None:
            hexpart = s.split(':', 1)[1].split('|')[0]
            data += bytes.fromhex(hexpart.replace(' ', ''))
    return found


def ico_images(path):
    raw = open(path, 'rb').read()
    _, kind, count = struct.unpack_from('<HHH', raw)
    assert kind == 1
    out = []
    for i in range(count):
        w, h, colors, _, planes, bits, size, offset = struct.unpack_from('<BBBBHHII', raw, 6 + 16 * i)
        out.append(((w, h, colors, planes, bits, size), raw[offset:offset + size]))
    return out


def icon_group(res, group=128):
    """[(fields, image bytes)] of an icon group, images looked up by their numbers."""
    data = [v for (t, n, _), v in res.items() if t == 14 and n == group][0]
    _, kind, count = struct.unpack_from('<HHH', data)
    icons = {n: v for (t, n, _), v in res.items() if t == 3}
    out = []
    for i in range(count):
        w, h, colors, _, planes, bits, size, ident = struct.unpack_from('<BBBBHHIH', data, 6 + 14 * i)
        out.append(((w, h, colors, planes, bits, size), icons[ident]))
    return out


def version_info(data):
    """(file version, product version, {key: value}) of a VS_VERSIONINFO."""
    def node(at, depth):
        length, value_length, kind = struct.unpack_from('<HHH', data, at)
        end = at + length
        key_end = at + 6
        while data[key_end:key_end + 2] != b'\0\0':
            key_end += 2
        key = data[at + 6:key_end].decode('utf-16-le')
        value_at = (key_end + 2 + 3) & ~3
        value = data[value_at:value_at + (value_length * 2 if kind == 1 else value_length)]
        children, child = [], (value_at + len(value) + 3) & ~3
        while depth < 3 and child + 6 <= end:  # strings and Translation (depth 3) are leaves
            children.append(node(child, depth + 1))
            child = (child + struct.unpack_from('<H', data, child)[0] + 3) & ~3
        return key, kind, value, children
    key, _, fixed, children = node(0, 0)
    assert key == 'VS_VERSION_INFO'
    sig, _, fms, fls, pms, pls = struct.unpack_from('<6I', fixed)
    assert sig == 0xFEEF04BD
    part = lambda ms, ls: '%d.%d.%d.%d' % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    strings = {}
    for k, _, _, tables in children:
        if k == 'StringFileInfo':
            for _, _, _, entries in tables:
                for name, _, value, _ in entries:
                    strings[name] = value.decode('utf-16-le').rstrip('\0')
    return part(fms, fls), part(pms, pls), strings


def sections(path):
    """[(name, virtual size, rva, raw bytes)] from the section table."""
    raw = open(path, 'rb').read()
    pe = struct.unpack_from('<I', raw, 0x3C)[0]
    count, optional_size = struct.unpack_from('<H', raw, pe + 6)[0], struct.unpack_from('<H', raw, pe + 20)[0]
    table = pe + 24 + optional_size
    out = []
    for i in range(count):
        name, vsize, rva, rsize, roff = struct.unpack_from('<8sIIII', raw, table + 40 * i)
        out.append((name.rstrip(b'\0').decode(), vsize, rva, raw[roff:roff + rsize]))
    return out


if __name__ == '__main__':
    print(resources(sys.argv[1]).keys())
