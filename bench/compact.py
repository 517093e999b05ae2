#!/usr/bin/env python3
"""Compact packages against 7-Zip's solid LZMA2, side by side in one run (scripts/bench --section
compact): for each tree, the archive's bytes and packing time of `sfxpack create --compact` and
`7z a -t7z -mx=9`, then extraction of each (whole process: wall time and peak memory) by
`sfxpack extract`, `7z x` and the launcher under Wine (Run empty: it extracts and deletes, and the
time includes Wine's start and the deletion). Writes the "measured:compact" section of
docs/performance.md unless --no-doc."""
import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402


def archive_part(sfxpack, package):
    """The package's bytes after its launcher image and configuration block (what the ZIP archive
    takes), as sfxpack inspect reports them (the image itself holds the local header signature)."""
    report = subprocess.run([sfxpack, "inspect", package], capture_output=True, text=True).stdout
    before = int(re.search(r"bytes before archive: +(\d+)", report).group(1))
    return os.path.getsize(package) - before


def best(command, runs, before=None):
    """Fastest of runs: (seconds, peak RSS KiB); before() clears the output first."""
    results = []
    for _ in range(runs):
        if before:
            before()
        seconds, rss, code, _ = compare.timed(command)
        if code != 0:
            raise SystemExit("failed (%d): %s" % (code, " ".join(command)))
        results.append((seconds, rss))
    return min(results)


def measure_tree(a, label, tree):
    work = os.path.join(a.data, "compact-" + label)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    package, seven = os.path.join(work, "package.exe"), os.path.join(work, "tree.7z")
    sfxpack = os.path.join(a.native, "bin", "sfxpack")
    launcher = os.path.join(a.windows, "bin", "launcher.exe")
    pack_s, pack_rss, code, _ = compare.timed([sfxpack, "create", "--compact", "--stub", launcher,
                                               "--out", package, tree])
    assert code == 0, "sfxpack create --compact failed"
    seven_s, seven_rss, code, _ = compare.timed(["7z", "a", "-t7z", "-mx=9", seven, tree + "/."])
    assert code == 0, "7z a failed"
    out = os.path.join(work, "out")

    def clear():
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)

    row = {"label": label, "tree": compare.tree_bytes(tree), "ours": archive_part(sfxpack, package),
           "7z": os.path.getsize(seven), "pack": pack_s, "pack_rss": pack_rss,
           "7z_pack": seven_s}
    row["extract"] = best([sfxpack, "extract", package, out], a.runs, clear)
    row["7z_x"] = best(["7z", "x", "-y", "-o" + out, seven], a.runs, clear)
    row["launcher"] = best(compare.WINE + [package, "/S", "/T:" + compare.wine_path(out)],
                           a.runs, clear)
    shutil.rmtree(work, ignore_errors=True)
    return row


def render(rows, a):
    lines = ["Measured by `scripts/bench --section compact` on %s, best of %d runs, in one run:"
             % (compare.machine_text(), a.runs), "",
             "| tree | bytes | `--compact` archive | 7z `-mx=9` | × 7z | packing: ours / 7z |"
             " `sfxpack extract` | launcher (Wine) | `7z x` | × faster (extract / launcher) |"
             " peak memory: extract / `7z x` |",
             "|---|---|---|---|---|---|---|---|---|---|---|"]
    for r in rows:
        lines.append(
            "| %s | %s | %s | %s | %.3f | %.1f s / %.1f s | %.2f s | %.2f s | %.2f s | %.1f / %.1f |"
            " %d / %d MiB |" % (
                r["label"], format(r["tree"], ","), format(r["ours"], ","), format(r["7z"], ","),
                r["ours"] / r["7z"], r["pack"], r["7z_pack"], r["extract"][0], r["launcher"][0],
                r["7z_x"][0], r["7z_x"][0] / r["extract"][0], r["7z_x"][0] / r["launcher"][0],
                r["extract"][1] // 1024, r["7z_x"][1] // 1024))
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    for name in ("top", "native", "windows", "data"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("--tree", action="append", default=[], help="LABEL=FOLDER")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--no-doc", action="store_true")
    a = parser.parse_args()
    rows = []
    for tree_option in a.tree:
        label, folder = tree_option.split("=", 1)
        rows.append(measure_tree(a, label, folder))
        print(render(rows[-1:], a), flush=True)
    text = render(rows, a)
    if not a.no_doc:
        begin, end = compare.markers("compact")
        compare.replace_section(argparse.Namespace(top=a.top), begin, end,
                                begin + "\n" + text + end)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
