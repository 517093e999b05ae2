#!/usr/bin/env python3
"""sfxpack create over source folders holding FIFOs, sockets, devices and symbolic links.

Refused sources must end with a non-zero exit, a message naming the item and no file at all
beside --out; accepted links are checked in the package with Python's zipfile."""
import os
import socket
import subprocess
import sys
import tempfile
import zipfile

SFXPACK = sys.argv[1]
failures = []


def make_fifo(src):
    os.mkfifo(os.path.join(src, 'pipe'))


def make_socket(src):
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(os.path.join(src, 'sock'))
    return server  # kept open for the run, as a live server's socket would be


def make_device_link(src):
    os.symlink('/dev/null', os.path.join(src, 'null'))


def make_link_outside(src):
    os.symlink('/etc', os.path.join(src, 'sub', 'etc'))


def make_link_to_parent(src):
    os.symlink('..', os.path.join(src, 'sub', 'up'))


def make_link_to_itself(src):
    os.symlink('self', os.path.join(src, 'self'))


def make_mutual_links(src):
    os.makedirs(os.path.join(src, 'a'))
    os.makedirs(os.path.join(src, 'b'))
    os.symlink('../b', os.path.join(src, 'a', 'to-b'))
    os.symlink('../a', os.path.join(src, 'b', 'to-a'))


def make_dangling_link(src):
    os.symlink('missing.txt', os.path.join(src, 'gone.txt'))


# What to add to a small valid source, and the name the refusal must quote.
REFUSED = [
    (make_fifo, 'pipe'),
    (make_socket, 'sock'),
    (make_device_link, 'null'),
    (make_link_outside, 'sub/etc'),
    (make_link_to_parent, 'sub/up'),
    (make_link_to_itself, 'self'),
    (make_mutual_links, 'to-'),
    (make_dangling_link, 'gone.txt'),
]


def base_source(top):
    src = os.path.join(top, 'src')
    os.makedirs(os.path.join(src, 'sub'))
    with open(os.path.join(src, 'sub', 'setup.exe'), 'wb') as out:
        out.write(b'program\n')
    return src


def write_stub(top):
    path = os.path.join(top, 'stub.exe')
    with open(path, 'wb') as out:
        out.write(b'MZ' + bytes(range(256)) * 16)
    return path


def create(top, src):
    out_dir = os.path.join(top, 'out')
    os.makedirs(out_dir, exist_ok=True)
    package = os.path.join(out_dir, 'package.exe')
    run = subprocess.run([SFXPACK, 'create', '--stub', write_stub(top), '--out', package, src],
                         capture_output=True, text=True, timeout=60)
    return run, out_dir, package


def check_refused(make, quoted):
    with tempfile.TemporaryDirectory() as top:
        src = base_source(top)
        keep = make(src)
        try:
            run, out_dir, _ = create(top, src)
        except subprocess.TimeoutExpired:
            failures.append('%s: create did not end' % make.__name__)
            return
        finally:
            if keep:
                keep.close()
        what = '%s: rc %d, stdout %r, stderr %r' % (make.__name__, run.returncode, run.stdout,
                                                   run.stderr)
        if run.returncode == 0:
            failures.append('accepted ' + what)
        if quoted not in run.stderr + run.stdout:
            failures.append('message does not name %r: %s' % (quoted, what))
        if os.listdir(out_dir):
            failures.append('left %s beside --out: %s' % (os.listdir(out_dir), what))


def check_accepted_links():
    with tempfile.TemporaryDirectory() as top:
        outside = os.path.join(top, 'outside.txt')
        with open(outside, 'wb') as out:
            out.write(b'from outside\n')
        src = base_source(top)
        os.makedirs(os.path.join(src, 'data', 'deep'))
        with open(os.path.join(src, 'data', 'deep', 'real.txt'), 'wb') as out:
            out.write(b'real\n')
        os.symlink('data/deep/real.txt', os.path.join(src, 'alias.txt'))
        os.symlink(outside, os.path.join(src, 'outside-link.txt'))
        os.symlink('../data/deep', os.path.join(src, 'sub', 'shortcut'))
        run, _, package = create(top, src)
        if run.returncode != 0:
            failures.append('links inside refused: %r %r' % (run.stdout, run.stderr))
            return
        with zipfile.ZipFile(package) as archive:
            names = sorted(archive.namelist())
            expected = ['alias.txt', 'data/deep/real.txt', 'outside-link.txt',
                        'sub/setup.exe', 'sub/shortcut/real.txt']
            if names != expected:
                failures.append('entries %s, wanted %s' % (names, expected))
                return
            contents = {name: archive.read(name) for name in expected}
        if contents['alias.txt'] != b'real\n' or contents['sub/shortcut/real.txt'] != b'real\n':
            failures.append('a link inside does not hold its target: %s' % contents)
        if contents['outside-link.txt'] != b'from outside\n':
            failures.append('a link to a file outside does not hold it: %s' % contents)


for make, quoted in REFUSED:
    check_refused(make, quoted)
check_accepted_links()
for failure in failures:
    print('FAIL:', failure)
sys.exit(1 if failures else 0)
