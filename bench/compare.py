#!/usr/bin/env python3
"""Peer comparison runs: every tool on the same package and disk, interleaved, medians.

Called by scripts/bench after the builds and the package are ready. Prints a table and, unless
--no-doc, replaces the measured section of docs/performance.md. With --pack it measures packing
instead: sfxpack create at its default level and `zip -r -9` and `7z a -tzip -mx=5`, and
sfxpack create --level 9 and `7z a -tzip -mx=9` (slow: only in the first run unless --slow-runs),
on the content trees named by --tree.
"""
import argparse
import datetime
import hashlib
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import time

def markers(section):
    name = "measured:" + section if section else "measured"
    return "<!-- %s:begin -->" % name, "<!-- %s:end -->" % name


def parse_arguments():
    parser = argparse.ArgumentParser()
    for name in ("top", "native", "data"):
        parser.add_argument("--" + name, required=True)
    for name in ("windows", "package", "pid"):
        parser.add_argument("--" + name)
    parser.add_argument("--pack", action="store_true")
    # --pack: LABEL=FOLDER of a content tree; repeated, measured together, interleaved.
    parser.add_argument("--tree", action="append", default=[])
    parser.add_argument("--runs", type=int, default=5)
    # --pack: runs of the slow cases (the smallest levels), at most --runs; they cost minutes each.
    parser.add_argument("--slow-runs", type=int, default=1)
    parser.add_argument("--no-doc", action="store_true")
    # Each package has its own measured section of the document; the first keeps the old markers.
    parser.add_argument("--section", default="")
    parser.add_argument("--no-micro", action="store_true")
    # Only these cases (comma-separated keys, e.g. sfxpack,7z,launcher,sfxwine,wine0); all by default.
    parser.add_argument("--cases", default="")
    return parser.parse_args()


# Wine itself, as a user starts a package, not the tests' wrapper (its temporary files and time
# limit are not the launcher's); scripts/bench has set the prefix.
WINE = ["env", "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=", "wine"]


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


def tree_bytes(folder):
    total = 0
    for root, _, files in os.walk(folder):
        total += sum(os.path.getsize(os.path.join(root, f)) for f in files)
    return total


def timed(command, capture=False):
    """Runs a command under /usr/bin/time -v: (wall seconds, peak RSS in KiB, exit code, stdout).

    Output is only captured when asked for: a Wine program can leave Wine's desktop process
    behind, which would hold a pipe open (and the measurement) for a second after the program."""
    report = os.path.join(os.environ.get("TMPDIR", "/tmp"), "sfx-bench-time.txt")
    start = time.perf_counter()
    done = subprocess.run(["/usr/bin/time", "-v", "-o", report] + command,
                          stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, text=True)
    seconds = time.perf_counter() - start
    with open(report) as f:
        match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read())
    return seconds, int(match.group(1)) if match else 0, done.returncode, done.stdout


class Case:
    def __init__(self, key, label, command, out=None, writes=True, inner_time=False):
        self.key, self.label, self.command, self.out = key, label, command, out
        self.writes, self.inner_time = writes, inner_time
        self.seconds, self.rss = [], []


def warm_wine_desktop(a):
    """Wine starts its desktop process (explorer.exe /desktop) for the first program that needs it
    and ends it about a second after the last one; on Windows the desktop is always there. The
    one-byte package, run unmeasured just before, leaves it running for the measured Wine run, so
    that neither Wine case pays for starting it (0.1-0.5 s on this machine, and very uneven)."""
    warm = os.path.join(a.data, "warm")
    os.makedirs(warm, exist_ok=True)
    subprocess.run(WINE + [os.path.join(a.data, "prefix.exe"), "/S", "/T:" + wine_path(warm)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)


def make_cases(a, total_bytes):
    password = hashlib.md5(a.pid.encode()).hexdigest()
    sfxpack = os.path.join(a.native, "bin", "sfxpack")
    scratch = os.path.join(a.data, "out")
    content = os.path.join(a.data, "content")
    files = sorted(os.path.relpath(os.path.join(r, f), content)
                   for r, _, fs in os.walk(content) for f in fs)
    copy_script = "set -e; cd '%s'; for f in %s; do mkdir -p \"$1/$(dirname \"$f\")\"; " \
                  "dd if=\"$f\" of=\"$1/$f\" bs=1M status=none; done" % (
                      content, " ".join("'%s'" % f for f in files))
    return [
        Case("sfxpack", "sfxpack extract (native)", [sfxpack, "extract", a.package, scratch],
             scratch),
        Case("verify", "sfxpack verify (native, no output)", [sfxpack, "verify", a.package],
             writes=False),
        Case("launcher", "launcher.exe /S under Wine (extract + delete)",
             WINE + [a.package, "/S", "/T:" + wine_path(scratch)], scratch),
        # The same work by our command-line tool under Wine, the same system costs on both sides:
        # one process started by wine, the files written and then deleted by Wine's cmd.
        Case("sfxwine", "sfxpack.exe extract + rd /s /q under Wine",
             WINE + ["cmd", "/c", "%s extract %s %s && rd /s /q %s" % (
                 wine_path(os.path.join(a.windows, "bin", "sfxpack.exe")), wine_path(a.package),
                 wine_path(scratch), wine_path(scratch))], scratch),
        Case("wine0", "launcher.exe /S under Wine, one-byte package (start-up)",
             WINE + [os.path.join(a.data, "prefix.exe"), "/S", "/T:" + wine_path(scratch)],
             scratch),
        Case("7z", "7z x -p", ["7z", "x", "-p" + password, "-o" + scratch, "-y", a.package],
             scratch),
        Case("bsdtar", "bsdtar --passphrase",
             ["bsdtar", "-x", "--passphrase", password, "-f", a.package, "-C", scratch], scratch),
        Case("unzip", "unzip -P", ["unzip", "-q", "-o", "-P", password, a.package, "-d", scratch],
             scratch),
        Case("limit", "limit: decryption + inflate + CRC in memory",
             [os.path.join(a.native, "bin", "sfx_limit"), a.package, password], writes=False,
             inner_time=True),
        Case("dd", "limit: the same bytes written with dd", ["bash", "-c", copy_script, "dd",
                                                            scratch], scratch),
    ]


# The cases whose output is deleted again by the case itself.
WINE_CASES = ("launcher", "sfxwine", "wine0")


def run_all(cases, runs, total_bytes, a):
    for run in range(runs):
        for case in cases:
            if case.out:
                shutil.rmtree(case.out, ignore_errors=True)
                os.makedirs(case.out)
            # The previous case's writes and deletions are flushed first, so that no case pays
            # for another's disk work (dd's 150 MB landed in the next run's first case).
            os.sync()
            if case.key in WINE_CASES:
                warm_wine_desktop(a)
            seconds, rss, code, stdout = timed(case.command, capture=case.inner_time)
            if code != 0 and not (case.key == "unzip" and code == 1):  # 1: warnings only
                sys.exit("bench: %s failed with exit code %d" % (case.label, code))
            if case.inner_time:
                seconds = float(re.search(r"seconds=([0-9.]+)", stdout).group(1))
            # The launcher deletes what it wrote; every other writer must have written it all.
            if case.out and case.key not in WINE_CASES and run == 0:
                written = tree_bytes(case.out)
                if written != total_bytes:
                    sys.exit("bench: %s wrote %d bytes, not %d" % (case.label, written,
                                                                   total_bytes))
            case.seconds.append(seconds)
            case.rss.append(rss)
            if case.out:
                shutil.rmtree(case.out, ignore_errors=True)
        print("bench: run %d of %d done" % (run + 1, runs), file=sys.stderr)


def machine_text():
    model = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return "%s, nproc %d, %s, load average at start %.2f" % (
        model, os.cpu_count() or 0, platform.platform(), os.getloadavg()[0])


def ratio(value, base):
    return "%.2f×" % (value / base) if base else "—"


def render(cases, total_bytes, runs, a):
    BEGIN, END = markers(a.section)
    entry_count = sum(len(fs) for _, _, fs in os.walk(os.path.join(a.data, "content")))
    by = {c.key: c for c in cases}
    median = {c.key: statistics.median(c.seconds) for c in cases}
    rate = {k: total_bytes / 1e6 / s for k, s in median.items()}
    peers = [k for k in ("7z", "bsdtar", "unzip") if k in rate]
    fastest = max(peers, key=lambda k: rate[k]) if peers else None
    # Both limits one after the other: what a single thread doing all the work could reach.
    serial_limit = (total_bytes / 1e6 / (median["limit"] + median["dd"])
                    if "limit" in median and "dd" in median else None)
    lines = [
        BEGIN,
        "Measured %s on %s." % (datetime.date.today().isoformat(), machine_text()),
        "Package: %s bytes, %d encrypted deflated entries, %d bytes uncompressed; %d runs each, "
        "interleaved, medians; output to the same disk (%s)." % (
            os.path.getsize(a.package), entry_count, total_bytes, runs,
            subprocess.run(["df", "--output=fstype", a.data], text=True,
                           stdout=subprocess.PIPE).stdout.split()[-1]),
        "",
        "| what | median s | MB/s of output | peak RSS | vs fastest peer (%s) | vs in-memory limit "
        "| vs limit + write |" % (by[fastest].label if fastest else "none run"),
        "|---|---:|---:|---:|---:|---:|---:|",
    ]
    for c in cases:
        if c.key == "wine0":
            continue
        r = rate[c.key]
        lines.append("| %s | %.3f | %.1f | %.1f MB | %s | %s | %s |" % (
            c.label, median[c.key], r, max(c.rss) / 1024,
            ratio(r, rate[fastest] if fastest else None), ratio(r, rate.get("limit")),
            ratio(r, serial_limit)))
    lines.append("")
    if "launcher" in median and "wine0" in median:
        launcher_net = median["launcher"] - median["wine0"]
        lines.append(
            "Wine start-up and exit (one-byte package): %.3f s median; launcher without it: "
            "%.3f s, %.1f MB/s%s." % (
                median["wine0"], launcher_net, total_bytes / 1e6 / launcher_net,
                ", %.2f× our native extraction's time" % (launcher_net / median["sfxpack"])
                if "sfxpack" in median else ""))
    if "launcher" in median and "sfxwine" in median:
        lines.append(
            "Launcher under Wine against `sfxpack.exe extract` followed by `rd /s /q`, both under "
            "Wine: %.3f s against %.3f s, %.2f× (median of the per-run ratios %.2f×)." % (
                median["launcher"], median["sfxwine"], median["launcher"] / median["sfxwine"],
                statistics.median(l / w for l, w in zip(by["launcher"].seconds,
                                                        by["sfxwine"].seconds))))
    if "sfxpack" in median and fastest:
        lines.append(
            "`sfxpack extract` against %s: %.2f× (median of the per-run ratios %.2f×)." % (
                by[fastest].label, median[fastest] / median["sfxpack"],
                statistics.median(p / s for p, s in zip(by[fastest].seconds,
                                                        by["sfxpack"].seconds))))
    lines += [
        "Peak RSS under Wine is the whole Wine process (its own libraries included). The launcher "
        "figure includes deleting the extracted files. The in-memory limit is one thread, the "
        "package read into memory first; its RSS holds that image.",
        "Every run's seconds: " + "; ".join(
            "%s %s" % (c.key, " ".join("%.2f" % s for s in c.seconds)) for c in cases) + ".",
        END,
    ]
    return "\n".join(lines)


def micro_benchmarks(a):
    password = hashlib.md5(a.pid.encode()).hexdigest()
    plain = os.path.join(a.data, "plain.zip")
    if not os.path.exists(plain):
        import zipfile
        with zipfile.ZipFile(plain + ".part", "w", zipfile.ZIP_DEFLATED) as z:
            for name in ("app.exe", "logs/service-1.log"):
                z.write(os.path.join(a.data, "content", name), name)
        os.replace(plain + ".part", plain)
    done = subprocess.run([os.path.join(a.native, "bin", "sfx_microbench"),
                           "--package=" + a.package, "--password=" + password, "--plain=" + plain],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return done.stdout.strip()


class PackCase:
    """One packer on one tree. peer: the key of the 7-Zip case its size and speed are put against;
    slow: run only in the first --slow-runs runs."""
    def __init__(self, key, label, tree_label, folder, command, out, peer, slow=False):
        self.key, self.label, self.tree_label, self.folder = key, label, tree_label, folder
        self.command, self.out, self.peer, self.slow = command, out, peer, slow
        self.seconds, self.cpu, self.rss, self.sizes = [], [], [], []


def pack_cases(a):
    sfxpack = os.path.join(a.native, "bin", "sfxpack")
    scratch = os.path.join(a.data, "pack-out")
    os.makedirs(scratch, exist_ok=True)
    # A stub of zeros: only the archive behind it is compared, so any image will do.
    stub = os.path.join(scratch, "stub.bin")
    with open(stub, "wb") as f:
        f.write(bytes(4096))
    cases = []
    for tree in a.tree:
        tree_label, folder = tree.split("=", 1)
        out = os.path.join(scratch, tree_label)
        create = [sfxpack, "create", "--stub", stub]
        cases += [
            PackCase("sfxpack", "sfxpack create", tree_label, folder,
                     create + ["--out", out + ".exe", "."], out + ".exe", "7z"),
            PackCase("zip", "zip -r -9", tree_label, folder,
                     ["zip", "-q", "-r", "-9", out + ".zip", "."], out + ".zip", "7z"),
            PackCase("7z", "7z a -tzip -mx=5", tree_label, folder,
                     ["7z", "a", "-tzip", "-mx=5", out + ".7z.zip", "."], out + ".7z.zip", "7z"),
            PackCase("sfxpack9", "sfxpack create --level 9", tree_label, folder,
                     create + ["--level", "9", "--out", out + "-9.exe", "."], out + "-9.exe",
                     "7z9", slow=True),
            PackCase("7z9", "7z a -tzip -mx=9", tree_label, folder,
                     ["7z", "a", "-tzip", "-mx=9", out + ".7z9.zip", "."], out + ".7z9.zip",
                     "7z9", slow=True),
        ]
    return cases


def archive_bytes(case, a):
    """The archive's bytes: a package's launcher image and data segment are not counted."""
    size = os.path.getsize(case.out)
    if not case.key.startswith("sfxpack"):
        return size
    done = subprocess.run([os.path.join(a.native, "bin", "sfxpack"), "inspect", "--json",
                           case.out], stdout=subprocess.PIPE, text=True, check=True)
    return size - json.loads(done.stdout)["bytes_before_archive"]


def cpu_seconds(report_text):
    """User plus system seconds from /usr/bin/time -v's report."""
    total = 0.0
    for field in ("User time", "System time"):
        match = re.search(field + r" \(seconds\): ([0-9.]+)", report_text)
        total += float(match.group(1)) if match else 0.0
    return total


def run_pack(cases, runs, a):
    report = os.path.join(os.environ.get("TMPDIR", "/tmp"), "sfx-bench-time.txt")
    for run in range(runs):
        for case in cases:
            if case.slow and run >= a.slow_runs:
                continue
            if os.path.exists(case.out):
                os.remove(case.out)
            cwd = os.getcwd()
            os.chdir(case.folder)
            try:
                seconds, rss, code, _ = timed(case.command)
            finally:
                os.chdir(cwd)
            if code != 0:
                sys.exit("bench: %s on %s failed with exit code %d" % (case.label, case.tree_label,
                                                                       code))
            with open(report) as f:
                case.cpu.append(cpu_seconds(f.read()))
            case.seconds.append(seconds)
            case.rss.append(rss)
            case.sizes.append(archive_bytes(case, a))
            os.remove(case.out)
            print("bench: %s on %s: %.1f s, %d bytes" % (case.label, case.tree_label, seconds,
                                                        case.sizes[-1]), file=sys.stderr)
        print("bench: packing run %d of %d done" % (run + 1, runs), file=sys.stderr)


def render_pack(cases, runs, a):
    BEGIN, END = markers("pack")
    slow_runs = min(runs, a.slow_runs)
    lines = [
        BEGIN,
        "Measured %s on %s." % (datetime.date.today().isoformat(), machine_text()),
        "%d runs of the default level and its peers on each tree, %d of `--level 9` and "
        "`7z -mx=9`, interleaved, medians; input and output on the same disk; sizes are the "
        "archive alone (a package's launcher image and data segment not counted). Each row is put "
        "against its 7-Zip peer: the default and `zip -r -9` against `-mx=5`, `--level 9` "
        "against `-mx=9`." % (runs, slow_runs),
        "",
        "| tree | what | median s | CPU s | MB/s of input | archive bytes | vs 7-Zip peer's size "
        "| peak RSS | speed vs 7-Zip peer |",
        "|---|---|---:|---:|---:|---:|---:|---:|---:|",
    ]
    for tree_label in dict.fromkeys(c.tree_label for c in cases):
        group = [c for c in cases if c.tree_label == tree_label]
        by_key = {c.key: c for c in group}
        input_bytes = tree_bytes(group[0].folder)
        for c in group:
            peer = by_key[c.peer]
            median = statistics.median(c.seconds)
            lines.append("| %s (%.0f MB) | %s | %.2f | %.1f | %.1f | %d | %.4f× | %.1f MB | %.2f× |"
                         % (tree_label, input_bytes / 1e6, c.label, median,
                            statistics.median(c.cpu), input_bytes / 1e6 / median, c.sizes[0],
                            c.sizes[0] / peer.sizes[0], max(c.rss) / 1024,
                            statistics.median(peer.seconds) / median))
    lines += [
        "",
        "Every run's seconds: " + "; ".join(
            "%s/%s %s" % (c.tree_label, c.key, " ".join("%.2f" % s for s in c.seconds))
            for c in cases) + ".",
        "Sizes differ between runs: %s." % (
            ", ".join("%s/%s" % (c.tree_label, c.key) for c in cases if len(set(c.sizes)) > 1)
            or "none"),
        END,
    ]
    return "\n".join(lines)


def replace_section(a, BEGIN, END, section):
    doc = os.path.join(a.top, "docs", "performance.md")
    text = open(doc).read() if os.path.exists(doc) else "# Performance\n\n"
    if BEGIN in text and END in text:
        text = text[:text.index(BEGIN)] + section + text[text.index(END) + len(END):]
    else:
        text = text.rstrip("\n") + "\n\n" + section + "\n"
    with open(doc, "w") as f:
        f.write(text)


def pack_main(a):
    cases = pack_cases(a)
    run_pack(cases, a.runs, a)
    with open(os.path.join(a.data, "last-pack-run.json"), "w") as f:
        json.dump({"%s/%s" % (c.tree_label, c.key): {"seconds": c.seconds, "cpu": c.cpu,
                                                     "rss": c.rss, "sizes": c.sizes}
                   for c in cases}, f)
    section = render_pack(cases, a.runs, a)
    print(section)
    if not a.no_doc:
        replace_section(a, *markers("pack"), section)


def main():
    a = parse_arguments()
    if a.pack:
        pack_main(a)
        return
    total_bytes = tree_bytes(os.path.join(a.data, "content"))
    cases = make_cases(a, total_bytes)
    if a.cases:
        wanted = a.cases.split(",")
        unknown = set(wanted) - {c.key for c in cases}
        if unknown:
            sys.exit("bench: unknown cases: " + ", ".join(sorted(unknown)))
        cases = [c for c in cases if c.key in wanted]
    run_all(cases, a.runs, total_bytes, a)
    # The raw figures, so that a failure below does not lose a long run.
    with open(os.path.join(a.data, "last-run.json"), "w") as f:
        json.dump({c.key: {"seconds": c.seconds, "rss": c.rss} for c in cases}, f)
    BEGIN, END = markers(a.section)
    table = render(cases, total_bytes, a.runs, a)
    section = table
    if not a.no_micro:
        micro = micro_benchmarks(a)
        section = table.replace(END, "\nMicro-benchmarks (sfx_microbench):\n\n```\n" + micro +
                                "\n```\n" + END)
    print(section)
    if not a.no_doc:
        replace_section(a, BEGIN, END, section)


if __name__ == "__main__":
    main()
