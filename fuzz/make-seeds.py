#!/usr/bin/env python3
"""Seed corpora of the fuzz targets: configuration blocks, archives, data segments."""
import io
import os
import shutil
import struct
import sys
import zipfile

top, fixtures, corpus = sys.argv[1:4]
sfxpack = sys.argv[4] if len(sys.argv) > 4 else None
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

# A stored entry declared empty whose data runs more than one 64 KiB input block further: once a
# read without end.
buffer = io.BytesIO()
with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_STORED) as z:
    z.writestr(zipfile.ZipInfo('long.bin', (2020, 1, 1, 0, 0, 0)), bytes(range(256)) * 280)
    z.writestr(zipfile.ZipInfo('ok.txt', (2020, 1, 1, 0, 0, 0)), b'inside\n')
overlong = bytearray(buffer.getvalue())
central = overlong.find(b'PK\x01\x02')
overlong[22:26] = overlong[central + 24:central + 28] = struct.pack('<I', 0)  # uncompressed size
add('zip', 'stored-overlong.zip', bytes(overlong))

# Compact archives (Zstandard in solid groups), made by sfxpack create --compact: the archive part
# of the package alone is a ZIP archive.
if sfxpack:
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as work:
        stub = os.path.join(work, 'stub.exe')
        with open(stub, 'wb') as out:
            out.write(b'MZ' + bytes(300) + b'sfx-launcher-image version=9.9.9 features=compact;')
        trees = {
            'compact-small': {'a/one.txt': b'shared words ' * 300, 'a/two.txt': b'shared words ' * 310,
                              'b/three.dll': bytes(range(256)) * 40, 'empty.txt': b''},
            'compact-blocks': {'big.txt': b''.join(b'line %d\n' % i for i in range(30000)),
                               'small.txt': b'line 7\n'},
        }
        for name, files in trees.items():
            source = os.path.join(work, name)
            for relative, data in files.items():
                os.makedirs(os.path.dirname(os.path.join(source, relative)), exist_ok=True)
                with open(os.path.join(source, relative), 'wb') as out:
                    out.write(data)
            package = os.path.join(work, name + '.exe')
            subprocess.run([sfxpack, 'create', '--compact', '--stub', stub, '--out', package,
                            source], check=True, stdout=subprocess.DEVNULL)
            data = open(package, 'rb').read()
            add('zip', name + '.zip', data[data.find(b'PK\x03\x04'):])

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
