#!/usr/bin/env python3
"""The extract-once cache: first start (fills) against second start (checks and runs) of a cache
package whose program exits at once, and sfxpack.exe extract of the same package, under Wine.

Called by scripts/bench after the builds and the benchmark package are ready. The cache package is
the benchmark package's archive with one more entry (hello.exe, the demo program, which exits at
once with 0) behind a launcher whose block says Cache user and Run hello.exe. Runs are
interleaved, medians. Prints a table and, unless --no-doc, replaces its section of
docs/performance.md.
"""
import argparse
import datetime
import hashlib
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402
import importlib  # noqa: E402

make_package = importlib.import_module("make-package")
VERSION_FOLDER = re.compile(r"^[0-9a-f]{16}_[0-9a-f]{32}$")
DIGEST_FIELD_ID = 0x3653  # the entry digest's extra field, as sfxpack create --cache writes it


def parse_arguments():
    parser = argparse.ArgumentParser()
    for name in ("top", "native", "windows", "data", "package", "pid", "section"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--no-doc", action="store_true")
    # The whole bench's other options (--cases, --no-micro, ...) are not this section's.
    return parser.parse_known_args()[0]


def central_entries(archive):
    """(central records, local part) of an archive whose offsets count from its first byte."""
    end = archive.rindex(b"PK\x05\x06")
    count, size, offset = struct.unpack_from("<HII", archive, end + 10)
    records, at = [], offset
    for _ in range(count):
        name_length, extra_length, comment_length = struct.unpack_from("<HHH", archive, at + 28)
        length = 46 + name_length + extra_length + comment_length
        records.append(bytearray(archive[at:at + length]))
        at += length
    return records, archive[:offset]


def with_digests(records, extracted):
    """The central records with each file's SHA-256 (of its file below extracted) appended to its
    extra field, as a cache package carries them."""
    digested = []
    for record in records:
        flags, = struct.unpack_from("<H", record, 8)
        name_length, extra_length = struct.unpack_from("<HH", record, 28)
        name = bytes(record[46:46 + name_length]).decode("utf-8" if flags & 0x800 else "cp437")
        if not name.endswith("/"):
            with open(os.path.join(extracted, name), "rb") as entry:
                field = struct.pack("<HH", DIGEST_FIELD_ID, 32) + \
                    hashlib.sha256(entry.read()).digest()
            at = 46 + name_length + extra_length
            record = record[:at] + field + record[at:]
            struct.pack_into("<H", record, 30, extra_length + len(field))
        digested.append(record)
    return digested


def merged_archive(first, second, first_extracted):
    """The entries of both archives in one, the second's behind the first's; the first's get the
    digests of their files as extracted in first_extracted (the second's has them already)."""
    records, local = central_entries(first)
    records = with_digests(records, first_extracted)
    more, more_local = central_entries(second)
    for record in more:
        (offset,) = struct.unpack_from("<I", record, 42)
        struct.pack_into("<I", record, 42, offset + len(local))
    central = b"".join(bytes(r) for r in records + more)
    total = len(records) + len(more)
    return local + more_local + central + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, total, total,
                                                      len(central), len(local + more_local), 0)


def make_cache_package(a, work):
    """The cache package and its entry count; remade when the benchmark package is newer."""
    package = os.path.join(work, "cache-package.exe")
    hello = os.path.join(a.windows, "bin", "hello.exe")
    small = os.path.join(work, "hello-cache.exe")
    if os.path.exists(package) and os.path.getmtime(package) > max(
            os.path.getmtime(a.package), os.path.getmtime(hello)):
        return package, small
    tiny = os.path.join(work, "hello-source")
    shutil.rmtree(tiny, ignore_errors=True)
    os.makedirs(tiny)
    shutil.copy(hello, os.path.join(tiny, "hello.exe"))
    subprocess.run([os.path.join(a.native, "bin", "sfxpack"), "create", "--stub",
                    os.path.join(a.windows, "bin", "launcher.exe"), "--out", small, "--run",
                    "hello.exe", "--prog", "0", "--pid", a.pid, "--encrypt", "--cache", tiny],
                   check=True, stdout=subprocess.DEVNULL)
    prefix, hello_archive = make_package.split_package(small)
    bench_archive = make_package.split_package(a.package)[1]
    extracted = os.path.join(work, "digest-source")
    shutil.rmtree(extracted, ignore_errors=True)
    subprocess.run([os.path.join(a.native, "bin", "sfxpack"), "extract", a.package, extracted],
                   check=True, stdout=subprocess.DEVNULL)
    with open(package + ".part", "wb") as out:
        out.write(prefix + merged_archive(bench_archive, hello_archive, extracted))
    shutil.rmtree(extracted, ignore_errors=True)
    os.replace(package + ".part", package)
    return package, small


def main():
    a = parse_arguments()
    work = os.path.join(a.data, "cache")
    os.makedirs(work, exist_ok=True)
    package, small = make_cache_package(a, work)
    base = os.path.join(work, "base")
    # The one-entry package's cache is filled once: its starts are a second start's fixed costs
    # (Wine, the launcher, the program's own start) without the entries.
    small_base = os.path.join(work, "small-base")
    os.makedirs(small_base, exist_ok=True)
    small_start = compare.WINE + [small, "/S", "/T:" + compare.wine_path(small_base)]
    subprocess.run(small_start, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    out = os.path.join(work, "out")
    launcher = compare.WINE + [package, "/S", "/T:" + compare.wine_path(base)]
    cases = {
        "first": launcher,
        "second": launcher,
        "extract": compare.WINE + [os.path.join(a.windows, "bin", "sfxpack.exe"), "extract",
                                   compare.wine_path(package), compare.wine_path(out)],
        "small": small_start,
        "wine0": compare.WINE + [os.path.join(a.data, "prefix.exe"), "/S",
                                 "/T:" + compare.wine_path(out)],
    }
    seconds = {key: [] for key in cases}
    entries = len(central_entries(make_package.split_package(package)[1])[0])
    for run in range(a.runs):
        for key, command in cases.items():
            if key == "first":
                shutil.rmtree(base, ignore_errors=True)
            os.makedirs(base, exist_ok=True)
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            # The previous case's writes and the deletions above are flushed first, so that no
            # case pays for another's disk work.
            os.sync()
            compare.warm_wine_desktop(a)
            taken, _, code, _ = compare.timed(command)
            if code != 0:
                sys.exit("bench: cache %s failed with exit code %d" % (key, code))
            if key == "second" and not any(VERSION_FOLDER.match(n)
                                           for n in os.listdir(os.path.join(base, "vq_cache"))):
                sys.exit("bench: the second start found no cache folder")
            seconds[key].append(taken)
        print("bench: cache run %d of %d done" % (run + 1, a.runs), file=sys.stderr)
    # The check alone, natively, over the package as sfxpack extracts it (the same times).
    shutil.rmtree(out, ignore_errors=True)
    subprocess.run([os.path.join(a.native, "bin", "sfxpack"), "extract", package, out], check=True,
                   stdout=subprocess.DEVNULL)
    native_check = subprocess.run([os.path.join(a.native, "bin", "sfx_cachecheck"), package, out],
                                  check=True, stdout=subprocess.PIPE, text=True).stdout
    native_ns = float(re.search(r"ns_per_entry=([0-9.]+)", native_check).group(1))
    digest_ms = float(re.search(r"digest_ms_per_mb=([0-9.]+)", native_check).group(1))
    shutil.rmtree(out, ignore_errors=True)
    median = {key: statistics.median(values) for key, values in seconds.items()}
    saved = median["first"] - median["second"]
    # Both starts pay Wine's own start-up and exit; sfxpack.exe extract's run does too, so the
    # extraction both compare with is that run without it.
    extraction = median["extract"] - median["wine0"]
    check_per_entry = (median["second"] - median["small"]) / (entries - 1)
    begin, end = compare.markers(a.section)
    lines = [
        begin,
        "Measured %s on %s." % (datetime.date.today().isoformat(), compare.machine_text()),
        "Cache package: the benchmark package's %d entries plus hello.exe (exits at once), "
        "Cache user, started with /S under Wine; %d runs each, interleaved, medians." % (
            entries - 1, a.runs),
        "",
        "| what | median s |",
        "|---|---:|",
        "| first start (fills the cache, runs the program) | %.3f |" % median["first"],
        "| second start (checks the cache, runs the program) | %.3f |" % median["second"],
        "| sfxpack.exe extract of the same package | %.3f |" % median["extract"],
        "| second start of a one-entry cache package (hello.exe alone) | %.3f |" % median["small"],
        "| one-byte package, /S (Wine start-up and exit) | %.3f |" % median["wine0"],
        "",
        "Second start saves %.3f s: %.0f%% of sfxpack.exe extract's whole run, %.0f%% of its "
        "extraction without Wine's start-up and exit (the one-byte package's time, which both "
        "starts pay too); wanted: at least 90%%. "
        "Second start above the one-entry package's, per further entry (central directory, digest, "
        "check): %.3f ms." % (
            saved, 100 * saved / median["extract"], 100 * saved / extraction,
            1000 * check_per_entry),
        "The check alone, natively (`sfx_cachecheck`, the package's folder as extracted, warm "
        "file system cache): %.1f µs per entry. The digest check of every file (each fill and "
        "restore, and every elevated start), natively, warm: %.2f ms per MB." % (
            native_ns / 1000, digest_ms),
        "Every run's seconds: " + "; ".join(
            "%s %s" % (k, " ".join("%.2f" % s for s in v)) for k, v in seconds.items()) + ".",
        end,
    ]
    section = "\n".join(lines)
    print(section)
    if not a.no_doc:
        doc = os.path.join(a.top, "docs", "performance.md")
        text = open(doc).read()
        if begin in text and end in text:
            text = text[:text.index(begin)] + section + text[text.index(end) + len(end):]
        else:
            text = text.rstrip("\n") + "\n\n" + section + "\n"
        open(doc, "w").write(text)
    return 0 if saved >= 0.9 * extraction else 1


if __name__ == "__main__":
    sys.exit(main())
