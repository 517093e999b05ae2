#!/usr/bin/env python3
"""End-to-end tests of compact packages (sfxpack.exe create --compact) under Wine: they start like
Deflate ones, encrypted and not; what the launcher extracts equals the source tree and what
sfxpack extract makes, over a table of trees; damaged ones end with 1392. Launches and checks
come from launcher_e2e.
"""
import os
import random
import shutil
import struct
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import launcher_e2e as e2e  # noqa: E402

wine_path = e2e.wine_path
# Copies the folder it was extracted to, whole, to the folder given as its first argument.
COPY_SCRIPT = '@xcopy /E /I /Y /Q /H "%~dp0." "%~1" >NUL\r\n@exit /b %ERRORLEVEL%\r\n'


def compact_package(path, source, run, encrypt, prog=0):
    command = ["create", "--compact", "--stub", wine_path(os.path.join(e2e.ARGS.bin,
                                                                         "launcher.exe")),
               "--out", wine_path(path), "--run", run, "--prog", str(prog)]
    command += (["--pid", e2e.PID, "--encrypt"] if encrypt else []) + [wine_path(source)]
    # Level 19 under Wine on a busy machine takes longer than a launcher run may.
    limit = e2e.ENV.get("SFX_WINE_TIMEOUT")
    e2e.ENV["SFX_WINE_TIMEOUT"] = "600"
    try:
        e2e.run_sfxpack(command, timeout=600)
    finally:
        e2e.ENV["SFX_WINE_TIMEOUT"] = limit
    return path


def contents(root):
    """{relative path: bytes, or None for a folder with nothing inside}."""
    found = {}
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        if not dirs and not files and rel != ".":
            found[rel + "/"] = None
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                found[os.path.relpath(os.path.join(folder, name), root)] = f.read()
    return found


def write(root, name, data):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def text(rng, size):
    words = ("alpha", "beta", "gamma", "delta", "return", "import")
    out = bytearray()
    while len(out) < size:
        out += (" ".join(rng.choice(words) for _ in range(10)) + "\n").encode()
    return bytes(out[:size])


def tree_empty_files(root, rng):
    for i in range(3):
        write(root, "e/empty%d.txt" % i, b"")
    os.makedirs(os.path.join(root, "empty folder", "inner"))


def tree_small_files(root, rng):
    for i in range(400):
        write(root, "s/%02d/f%d.cfg" % (i % 20, i), text(rng, rng.randint(1, 600)))


def tree_compressed_and_large(root, rng):
    write(root, "z/noise.bin", rng.randbytes(1 << 20))
    write(root, "z/large.txt", text(rng, 3 << 20))


def tree_pe_images(root, rng):
    # Real PE images, the kind vendors ship: some of Wine's own DLLs.
    wine_dlls = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"
    os.makedirs(os.path.join(root, "bin"))
    for name in sorted(n for n in os.listdir(wine_dlls) if n.endswith(".dll"))[:16]:
        shutil.copy(os.path.join(wine_dlls, name), os.path.join(root, "bin", name))


TREES = [("empty", tree_empty_files), ("small", tree_small_files),
         ("compressed", tree_compressed_and_large), ("pe", tree_pe_images)]


def test_compact_packages_start_like_deflate_ones():
    source = e2e.program_tree("compact-hello", "hello.exe")
    write(source, "lib/data.txt", text(random.Random(1), 300000))
    folder = e2e.fresh_folder("packages", "compact-hello")
    for encrypt in (False, True):
        for prog in (0, 1):
            package = compact_package(os.path.join(folder, "hello-%d-%d.exe" % (encrypt, prog)),
                                      source, "sub\\hello.exe", encrypt, prog)
            e2e.check_hello_run(package, ["/S"], 7)
            e2e.check_hello_run(package, [], 5)


def test_launcher_extracts_the_tree_sfxpack_extract_makes():
    rng = random.Random(35)
    for name, make in TREES:
        source = e2e.fresh_folder("src", "tree-" + name)
        make(source, rng)
        with open(os.path.join(source, "copy.cmd"), "w", newline="") as out:
            out.write(COPY_SCRIPT)
        expected = contents(source)
        folder = e2e.fresh_folder("packages", "tree-" + name)
        for encrypt in (False, True):
            package = compact_package(os.path.join(folder, "%s-%d.exe" % (name, encrypt)), source,
                                      "copy.cmd", encrypt)
            target = e2e.fresh_folder("target", "tree-%s-%d" % (name, encrypt))
            copied = os.path.join(target, "copied")
            # The program gets the launcher's arguments too: the destination goes first.
            e2e.Launch(package, wine_path(copied), "/S", "/T:" + wine_path(target)) \
                .expect_exit(0, name)
            assert contents(copied) == expected, (name, encrypt, "launcher")
            assert e2e.leftovers(target) == [], e2e.leftovers(target)
            extracted = os.path.join(target, "extracted")
            result = e2e.wine(os.path.join(e2e.ARGS.bin, "sfxpack.exe"), "extract",
                              wine_path(package), wine_path(extracted), timeout=300)
            assert result.returncode == 0, result.stdout + result.stderr
            assert contents(extracted) == expected, (name, encrypt, "sfxpack extract")


def test_damaged_compact_packages_end_with_1392():
    source = e2e.program_tree("compact-damaged", "hello.exe")
    write(source, "lib/data.txt", text(random.Random(2), 200000))
    folder = e2e.fresh_folder("packages", "compact-damaged")
    path = compact_package(os.path.join(folder, "good.exe"), source, "sub\\hello.exe", True)
    good = open(path, "rb").read()
    # Flips inside the entries' compressed data, behind their encryption headers (a flip in a
    # header changes the keys: that reads as a wrong password, 86, as for Deflate entries).
    pieces = []
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            names, extra = struct.unpack_from("<HH", good, info.header_offset + 26)
            data = info.header_offset + 30 + names + extra + 12
            if info.compress_size > 12:
                pieces.append((data, info.compress_size - 12))
    rng = random.Random(3)
    for trial in range(6):
        damaged = bytearray(good)
        data, size = rng.choice(pieces)
        at = data + rng.randrange(size)
        damaged[at] ^= 0x10
        package = os.path.join(folder, "damaged-%d.exe" % trial)
        open(package, "wb").write(damaged)
        target = e2e.fresh_folder("target", "damaged-%d" % trial)
        report = os.path.join(target, "report.txt")
        code = e2e.Launch(package, "/S", "/T:" + wine_path(target),
                          "--report=" + wine_path(report)).wait()
        verify = e2e.wine(os.path.join(e2e.ARGS.bin, "sfxpack.exe"), "verify", wine_path(package))
        # The launcher and sfxpack verify agree: damage found by one is found by the other.
        assert code == e2e.EXIT_FILE_CORRUPT, (trial, at, code)
        assert verify.returncode == 1, (trial, at, verify.stdout)
        assert not os.path.exists(report), (trial, "the program started")
        assert e2e.leftovers(target) == [], e2e.leftovers(target)


TESTS = [test_compact_packages_start_like_deflate_ones,
         test_launcher_extracts_the_tree_sfxpack_extract_makes,
         test_damaged_compact_packages_end_with_1392]


def main():
    return e2e.main(TESTS, __doc__.splitlines()[0], e2e.COMMON_OPTIONS)


if __name__ == "__main__":
    sys.exit(main())
