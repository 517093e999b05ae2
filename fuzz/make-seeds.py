#!/usr/bin/env python3
"""Seed corpora of the fuzz targets: configuration blocks, archives, data segments."""
import os
import shutil
import struct
import sys

top, fixtures, corpus = sys.argv[1:4]
MARKER = bytes.fromhex('0b0bafaf0b0b')

def add(kind, name, data):
    with open(os.path.join(corpus, kind, name), 'wb') as out:
        out.write(data)

archives = []
for root in (os.path.join(fixtures), os.path.join(top, 'tests', 'corpus', 'zip')):
    for folder, _, names in os.walk(root):
        for name in sorted(names):
            path = os.path.join(folder, name)
            if name.endswith('.zip') and os.path.getsize(path) <= 65536:
                archives.append(path)
for index, path in enumerate(archives):
    shutil.copyfile(path, os.path.join(corpus, 'zip', '%03d-%s' % (index, os.path.basename(path))))

blocks = [
    b'<VQ_ZCD><Run>setup.exe</Run><Title>Demo</Title><Prog>0</Prog></VQ_ZCD>',
    b'<?xml version="1.0"?>\r\n<VQ_ZCD>\r\n<Run>a b\\c.exe</Run>\r\n<UsePW>1</UsePW>\r\n'
    b'<pid>0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0</pid>\r\n</VQ_ZCD>',
    b'<VQ_ZCD><Title>&lt;&amp;&#65;&#x42;</Title><!-- c --><![CDATA[x]]><Run/></VQ_ZCD>',
    b'<VQ_ZCD><Run>unclosed<Title>t</VQ_ZCD>',
]
for index, block in enumerate(blocks):
    add('xml', 'block-%d.xml' % index, block)
    # The data segment input starts 8 bytes before the search window.
    add('datasegment', 'segment-%d' % index,
        b'M' * 8 + MARKER + struct.pack('<I', len(block)) + block + b'PK\x05\x06' + b'\0' * 18)
add('datasegment', 'long-length', b'M' * 8 + MARKER + struct.pack('<I', 0xFFFFFFF0) + b'x')
add('datasegment', 'across-start', b'M' * 5 + MARKER + b'\0' * 4)
