#!/usr/bin/env python3
"""End-to-end tests of launcher.exe under Wine and Xvfb.

Packages are made two ways: by sfxpack.exe (run under Wine) and by hand here (the launcher image,
the marker, the block length, the configuration block and an archive that Info-ZIP zip made with
the password derived from the pid). Each package runs the way a user starts it; what the packed
program reports, the exit code, the windows and message boxes (found and answered with xdotool,
read with the windowprobe helper), a screenshot of the popup and what is left on disk are checked.
"""
import argparse
import hashlib
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time
import traceback
import zlib

MARKER = bytes.fromhex("0b0bafaf0b0b")
SEARCH_START = 100000
PID = "6A1B2C3D-4E5F-4071-8293-A4B5C6D7E8F9"
# The launcher's exit codes when it starts no program (Windows system error codes).
EXIT_FILE_CORRUPT = 1392
EXIT_INVALID_PASSWORD = 86
EXIT_DISK_FULL = 112
EXIT_CANCELLED = 1223
DAMAGED_TEXT = "The package is damaged or cannot be read."
BOX_TIMEOUT = 30      # seconds for a window or message box to show up
RUN_TIMEOUT = 90      # seconds for one wine run

ARGS = None
ENV = None


def wine_path(path):
    """The Linux path as the launcher sees it under Wine (Z: is the root)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_quiet(command, timeout=RUN_TIMEOUT):
    return subprocess.run(command, env=ENV, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          stdin=subprocess.DEVNULL, timeout=timeout, check=False, text=True,
                          encoding="utf-8", errors="replace")


def wine(program, *arguments, timeout=RUN_TIMEOUT):
    return run_quiet([ARGS.wine_run, program, *arguments], timeout=timeout)


class Launch:
    """A package started in the background, as a user starts it. The exitcodeof helper starts
    it under Wine with the arguments as given and reports its whole exit code."""

    def __init__(self, package, *arguments, cwd=None, env=None, describe=None):
        # describe: what a wrong exit code is shown with (a callable, asked only then).
        self.describe = describe
        self.log_path = package + ".log"
        self.log = open(self.log_path, "w")
        helper = os.path.join(ARGS.bin, "exitcodeof.exe")
        self.process = subprocess.Popen([ARGS.wine_run, helper, wine_path(package), *arguments],
                                        env=env or ENV, cwd=cwd, stdout=self.log,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                        start_new_session=True)

    def running(self):
        return self.process.poll() is None

    def state(self):
        """What a failed check shows of the run: still running, or what it printed at its end."""
        if self.running():
            return "still running"
        return "ended; printed: " + open(self.log_path).read()[-500:]

    def wait(self, timeout=RUN_TIMEOUT):
        """The launcher's exit code."""
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise AssertionError("the launcher did not end within %d s" % timeout)
        finally:
            self.log.close()
        self.output = open(self.log_path).read()
        codes = re.findall(r"exit code of the started program: (\d+)", self.output)
        assert codes, "no exit code reported: " + self.output[-500:]
        return int(codes[-1])

    def expect_exit(self, code, context=None, timeout=RUN_TIMEOUT):
        """Waits for the launcher and checks its exit code; a wrong one shows what it printed."""
        got = self.wait(timeout)
        assert got == code, "%sexit code %d, not %d; printed: %s%s" % (
            "" if context is None else "%s: " % (context,), got, code, self.output[-800:],
            "" if self.describe is None else "; then: %s" % (self.describe(),))

    def kill(self):
        if self.running():
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=10)


def wait_until(what, predicate, timeout=BOX_TIMEOUT, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(interval)
    raise AssertionError("timed out waiting for " + what)


# --- windows, message boxes and screenshots ---------------------------------------------------

def x_windows(name, visible_only=True):
    """X windows whose name is exactly name."""
    command = ["xdotool", "search"] + (["--onlyvisible"] if visible_only else [])
    result = run_quiet(command + ["--name", "^%s$" % re.escape(name)], timeout=20)
    return result.stdout.split()


def probe_dialogs():
    """The session's dialogs as windowprobe lists them: caption, visibility, controls."""
    result = wine(os.path.join(ARGS.bin, "windowprobe.exe"), timeout=60)
    dialogs = []
    for line in result.stdout.splitlines():
        fields = line.split("\t")
        if fields[0] == "W" and len(fields) >= 3:
            dialogs.append({"visible": fields[1] == "1", "caption": fields[2], "controls": []})
        elif fields[0] == "C" and dialogs and len(fields) >= 4:
            dialogs[-1]["controls"].append((int(fields[1]), fields[2], fields[3]))
    return dialogs


def box_text(dialog):
    """The message of a message box (its static control 0xFFFF), line breaks restored."""
    return next((text.replace("\\n", "\n") for ident, kind, text in dialog["controls"]
                 if ident == 0xFFFF), None)


def answer_boxes(launch, captions, expected_count, timeout=BOX_TIMEOUT):
    """Answers the message boxes captioned with one of captions by pressing Return, until the
    launcher ends or expected_count boxes were answered. Returns (caption, text) per box."""
    answered = []
    deadline = time.monotonic() + timeout
    while len(answered) < expected_count and time.monotonic() < deadline:
        shown = [(caption, window) for caption in captions for window in x_windows(caption)]
        if not shown:
            if not launch.running():
                break
            time.sleep(0.1)
            continue
        caption, window = shown[0]
        boxes = [d for d in probe_dialogs() if d["visible"] and d["caption"] == caption
                 and box_text(d) is not None]
        answered.append((caption, box_text(boxes[0]) if boxes else None))
        run_quiet(["xdotool", "windowfocus", "--sync", window, "key", "Return"], timeout=20)
        wait_until("the box to go", lambda: window not in x_windows(caption))
    return answered


def read_xwd(path):
    """Width, height and a pixel function (r, g, b) of a true-colour ZPixmap XWD screenshot."""
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], \
        fields[19]
    if bits_per_pixel not in (24, 32):
        raise AssertionError("unexpected screenshot depth %d" % bits_per_pixel)
    step = bits_per_pixel // 8
    pixels = data[header_size + 12 * ncolors:]

    def pixel(x, y):
        p = pixels[y * bytes_per_line + step * x: y * bytes_per_line + step * x + step]
        return (p[2], p[1], p[0]) if byte_order == 0 else tuple(p[step - 3:])
    return width, height, pixel


def write_png(path, width, height, pixel, box):
    """Writes the part box = (x, y, w, h) of the screenshot as a PNG."""
    x0, y0, w, h = box
    rows = b"".join(b"\0" + bytes(c for x in range(x0, x0 + w) for c in pixel(x, y))
                    for y in range(y0, y0 + h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + \
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def window_geometry(window):
    out = run_quiet(["xdotool", "getwindowgeometry", window], timeout=20).stdout
    x, y = map(int, re.search(r"Position: (-?\d+),(-?\d+)", out).groups())
    w, h = map(int, re.search(r"Geometry: (\d+)x(\d+)", out).groups())
    return x, y, w, h


# --- packages ----------------------------------------------------------------------------------

def config_block(run=None, title=None, prog=None, use_pw=None, pid=None):
    lines = ["<VQ_ZCD>", "<Message></Message>"]
    for key, value in (("Title", title), ("Run", run), ("Prog", prog), ("UsePW", use_pw),
                       ("pid", pid)):
        if value is not None:
            lines.append("<%s>%s</%s>" % (key, value, key))
    lines.append("</VQ_ZCD>")
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


def archive_password(pid):
    return hashlib.md5(pid.encode("ascii")).hexdigest()


def zip_folder(source, archive, password=None):
    """An archive of the folder's contents made by Info-ZIP zip (traditional encryption)."""
    if os.path.exists(archive):
        os.remove(archive)
    command = ["zip", "-q", "-r", "-X"] + (["-P", password] if password else []) + \
        [os.path.abspath(archive), "."]
    subprocess.run(command, cwd=source, check=True, timeout=120)
    return open(archive, "rb").read()


def assemble(path, block, archive):
    """A package made without sfxpack: launcher image, marker, length, block, archive."""
    image = open(os.path.join(ARGS.bin, "launcher.exe"), "rb").read()
    with open(path, "wb") as out:
        out.write(image + MARKER + struct.pack("<I", len(block)) + block + archive)
    return path


def sfxpack(path, source, run=None, title=None, prog=None, encrypt=True):
    """A package made by sfxpack.exe under Wine."""
    command = ["create", "--stub", wine_path(os.path.join(ARGS.bin, "launcher.exe")),
               "--out", wine_path(path)]
    if run is not None:
        command += ["--run", run]
    if title is not None:
        command += ["--title", title]
    if prog is not None:
        command += ["--prog", str(prog)]
    command += (["--encrypt"] if encrypt else []) + [wine_path(source)]
    run_sfxpack(command)
    return path


def run_sfxpack(command, timeout=RUN_TIMEOUT):
    """sfxpack.exe under Wine with the command, which must succeed; returns its result."""
    result = wine(os.path.join(ARGS.bin, "sfxpack.exe"), *command, timeout=timeout)
    assert result.returncode == 0, "sfxpack exited with %d: %s%s" % (
        result.returncode, result.stdout, result.stderr)
    return result


def fresh_folder(*parts):
    folder = os.path.join(ARGS.work, *parts)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def program_tree(name, program):
    """A content folder with the program in a subfolder and a data file beside it."""
    source = fresh_folder("src", name)
    os.makedirs(os.path.join(source, "sub"))
    shutil.copy(os.path.join(ARGS.bin, program), os.path.join(source, "sub", program))
    with open(os.path.join(source, "readme.txt"), "w") as out:
        out.write("data beside the program\n")
    return source


def read_report(path):
    """hello's report: its arguments (from the first on), working folder and command line."""
    lines = open(path, encoding="latin-1").read().splitlines()
    arguments = [re.match(r"argument \d+: \[(.*)\]$", line).group(1)
                 for line in lines if line.startswith("argument ")]
    folder = next(line.split(": ", 1)[1] for line in lines if line.startswith("working folder"))
    command = next(line.split(": ", 1)[1] for line in lines if line.startswith("command line"))
    return {"arguments": arguments[1:], "folder": folder, "command": command}


def leftovers(folder):
    """The extraction folders below folder, each with what is left inside it."""
    found = []
    for name in sorted(os.listdir(folder)):
        if name.startswith("vq_ext_temp_"):
            inside = [os.path.relpath(os.path.join(root, entry), folder)
                      for root, folders, files in os.walk(os.path.join(folder, name))
                      for entry in folders + files]
            found.append(name + (" holding %s" % sorted(inside) if inside else ""))
    return found


# --- the tests -----------------------------------------------------------------------------------

def test_launcher_image():
    image = open(os.path.join(ARGS.bin, "launcher.exe"), "rb").read()
    print("    launcher.exe: %d bytes" % len(image))
    # 400 KiB before compact packages; their Zstandard decoder adds about 63 KiB.
    assert len(image) < 464 * 1024, "launcher.exe is %d bytes" % len(image)
    assert image.find(MARKER, SEARCH_START) == -1, "the image holds the marker after 100000"


def packages_with(name, program, **config):
    """The same content packed by sfxpack.exe and assembled by hand (protected both ways)."""
    source = program_tree(name, program)
    folder = fresh_folder("packages", name)
    made = sfxpack(os.path.join(folder, "sfxpack-%s.exe" % name), source, run="sub\\" + program,
                   **config)
    archive = zip_folder(source, os.path.join(folder, "archive.zip"), archive_password(PID))
    prog = config.get("prog")
    block = config_block(run="sub\\" + program, title=config.get("title"),
                         prog=None if prog is None else str(prog), use_pw="1", pid=PID)
    assembled = assemble(os.path.join(folder, "assembled-%s.exe" % name), block, archive)
    return [made, assembled]


def command_line_argument(argument):
    """The argument as the program's command line carries it: as typed, unless it is empty or
    holds a space, a tab or a quotation mark; then in quotation marks, a mark inside escaped
    and the backslashes before a mark doubled (the C runtime's rules)."""
    if argument and not any(c in argument for c in ' \t"'):
        return argument
    return always_quoted(argument)


def always_quoted(argument):
    """The argument as launchers before quoting-where-needed carried it: always in quotation
    marks, by the same C-runtime rules."""
    return '"' + re.sub(r'(\\*)("|$)', lambda m: m.group(1) * 2 + ("\\" + m.group(2) if m.group(2)
                                                                 else ""), argument) + '"'


def check_hello_run(package, mode_arguments, exit_code, quoting=command_line_argument):
    """Runs hello from the package with /T:, and checks what it got and what is left; quoting
    is how the package's launcher writes an argument into the command line."""
    target = fresh_folder("target", os.path.basename(package) + "-" + "-".join(mode_arguments)
                          .replace("/", ""))
    # Names in use are skipped: a file _0 and a folder _1.
    open(os.path.join(target, "vq_ext_temp_0"), "w").close()
    os.mkdir(os.path.join(target, "vq_ext_temp_1"))
    report = os.path.join(target, "report.txt")
    launcher_arguments = mode_arguments + ["/T:" + wine_path(target), "with space",
                                           "--exit=%d" % exit_code, "--report=" + wine_path(report)]
    code = Launch(package, *launcher_arguments).wait()
    assert code == exit_code, "exit code %d, wanted %d" % (code, exit_code)
    got = read_report(report)
    folder = wine_path(target) + "\\vq_ext_temp_2"
    assert got["folder"] == folder, got["folder"]
    # The launcher's arguments, each as one argument, then the package's full path last.
    assert got["arguments"] == launcher_arguments + ["SFXSOURCE:" + wine_path(package)], got
    # The source argument is always quoted: programs look for "SFXSOURCE: in their line.
    expected_command = '"%s\\sub\\hello.exe" ' % folder + "".join(
        quoting(a) + " " for a in launcher_arguments) + '"SFXSOURCE:%s" ' % wine_path(package)
    assert got["command"] == expected_command, got["command"]
    assert leftovers(target) == ["vq_ext_temp_0", "vq_ext_temp_1"], leftovers(target)


def test_silent_runs():
    for package in packages_with("silent", "hello.exe", title="Silent", prog=0):
        check_hello_run(package, ["/S"], 7)
        check_hello_run(package, [], 0)      # Prog 0: silent without /S too
        check_hello_run(package, ["/s"], 255)


def test_popup_runs():
    for package in packages_with("popup", "hello.exe", title="Popup run", prog=1):
        check_hello_run(package, [], 5)
        check_hello_run(package, ["/S"], 3)


def test_caption_while_program_runs():
    """The popup's caption is Title, or "Loading"; it is hidden while the program runs."""
    for title, caption, prog in (("E2E Caption", "E2E Caption", 1), ("", "Loading", 1),
                                 ("E2E Hidden", None, 0)):
        source = program_tree("waiter", "waitforrelease.exe")
        folder = fresh_folder("packages", "caption-%s" % prog)
        package = sfxpack(os.path.join(folder, "caption.exe"), source,
                          run="sub\\waitforrelease.exe", title=title, prog=prog)
        target = fresh_folder("target", "caption")
        started, release = os.path.join(target, "started"), os.path.join(target, "release")
        launch = Launch(package, "/T:" + wine_path(target), "--started=" + wine_path(started),
                        "--release=" + wine_path(release), "--exit=4")
        try:
            wait_until("the program to start", lambda: os.path.exists(started))
            popups = [d for d in probe_dialogs() if d["caption"] in (caption, title, "Loading")]
            if caption is None:
                assert popups == [], popups
                assert x_windows(title, visible_only=False) == []
            else:
                assert x_windows(caption, visible_only=False), "no window named " + caption
                assert len(popups) == 1, popups
                assert not popups[0]["visible"], "the popup is not hidden while the program runs"
                assert any(ident == 1002 and kind == "msctls_progress32"
                           for ident, kind, text in popups[0]["controls"]), popups[0]
        finally:
            open(release, "w").close()
        launch.expect_exit(4)
        assert leftovers(target) == []


def test_cancel_with_escape_during_a_large_extraction():
    source = program_tree("large", "hello.exe")
    with open(os.path.join(source, "large.bin"), "wb") as out:
        out.write(os.urandom(24 * 1024 * 1024))   # incompressible: stored, written block by block
    folder = fresh_folder("packages", "large")
    package = sfxpack(os.path.join(folder, "large.exe"), source, run="sub\\hello.exe",
                      title="E2E Large", prog=1, encrypt=False)
    target = fresh_folder("target", "large")
    report = os.path.join(target, "report.txt")
    launch = Launch(package, "/T:" + wine_path(target), "--exit=9", "--report=" + wine_path(report))
    try:
        window = wait_until("the popup", lambda: x_windows("E2E Large"), interval=0.05)[0]
        # A screenshot while it extracts, kept as an artifact.
        shot = os.path.join(ARGS.artifacts, "popup.xwd")
        run_quiet(["xwd", "-root", "-silent", "-out", shot], timeout=30)
        geometry = window_geometry(window)
        extracting = launch.running() and os.path.isdir(os.path.join(target, "vq_ext_temp_0"))
        run_quiet(["xdotool", "windowfocus", "--sync", window, "key", "Escape"], timeout=20)
        assert extracting, "the extraction ended before the screenshot"

        width, height, pixel = read_xwd(shot)
        x, y, w, h = geometry
        w, h = min(w, width - x), min(h, height - y)
        write_png(os.path.join(ARGS.artifacts, "popup.png"), width, height, pixel, (x, y, w, h))
        os.remove(shot)
        # The bar: in the lower half of the window, rows mostly of the trough's white and the
        # fill's blue, which the grey dialog face around the bar is not.
        def bar_colour(rgb):
            r, g, b = rgb
            return min(rgb) >= 250 or (b >= 200 and b > r + 60)
        bar_rows = [row for row in range(y + h // 2, y + h)
                    if sum(1 for col in range(x, x + w) if bar_colour(pixel(col, row))) > w // 2]
        filled = max(sum(1 for col in range(x, x + w) if pixel(col, row) != (255, 255, 255)
                         and bar_colour(pixel(col, row))) for row in bar_rows) if bar_rows else 0
        print("    popup %s, bar rows %d, filled %d px" % (geometry, len(bar_rows), filled))
        assert bar_rows, "no progress bar in the screenshot (window %s)" % (geometry,)

        boxes = answer_boxes(launch, ["Status"], 1)
        assert boxes == [("Status", "Extraction Cancelled")], (boxes, launch.state())
        launch.expect_exit(EXIT_CANCELLED)
    finally:
        launch.kill()
    assert not os.path.exists(report), "the program was started"
    assert leftovers(target) == [], leftovers(target)


def test_package_without_data_segment():
    folder = fresh_folder("packages", "nodata")
    package = os.path.join(folder, "nodata.exe")
    shutil.copy(os.path.join(ARGS.bin, "launcher.exe"), package)
    no_archive = ("The central directory was not found in the archive (or you were trying to "
                  "open not the last disk of a multi-disk archive)")
    for arguments, expected in (
            (["/S"], ["Data segment not found.", no_archive]),
            ([], ["Data segment not found.", "Data segment not found.", no_archive])):
        target = fresh_folder("target", "nodata")
        launch = Launch(package, "/T:" + wine_path(target), *arguments)
        try:
            boxes = answer_boxes(launch, ["nodata"], len(expected) + 1)
            assert [text for caption, text in boxes] == expected, (boxes, launch.state())
            launch.expect_exit(EXIT_FILE_CORRUPT)
        finally:
            launch.kill()
        assert leftovers(target) == []


def test_damaged_archive_and_passwords():
    source = program_tree("hand", "hello.exe")
    folder = fresh_folder("packages", "hand")
    good = zip_folder(source, os.path.join(folder, "good.zip"), archive_password(PID))
    central = good.rfind(b"PK\x01\x02")
    damaged = good[:central] + b"PK\x01\x03" + good[central + 4:]
    run = "sub\\hello.exe"
    # A wrong password passes an entry's check byte once in 256 (Info-ZIP's encryption headers
    # are random); that entry then fails its CRC and reads as damaged.
    refused = (EXIT_INVALID_PASSWORD, EXIT_FILE_CORRUPT)
    cases = [
        # name, block, archive, box texts (popup; a silent run shows the open failure only),
        # exit codes
        ("damaged", config_block(run=run, use_pw="1", pid=PID), damaged,
         ["Damaged or not a zip file"], (EXIT_FILE_CORRUPT,)),
        ("wrongpid", config_block(run=run, use_pw="1", pid=PID.lower()), good, [DAMAGED_TEXT],
         refused),
        ("nopid", config_block(run=run, use_pw="1"), good, [DAMAGED_TEXT], refused),
        ("nousepw", config_block(run=run, pid=PID), good, [DAMAGED_TEXT], refused),
        ("right", config_block(run=run, use_pw="1", pid=PID), good, [], (6,)),
    ]
    for name, block, archive, texts, codes in cases:
        package = assemble(os.path.join(folder, name + ".exe"), block, archive)
        started = codes == (6,)
        for mode in (["/S"], []):
            target = fresh_folder("target", name)
            report = os.path.join(target, "report.txt")
            launch = Launch(package, *mode, "/T:" + wine_path(target), "--exit=6",
                            "--report=" + wine_path(report))
            try:
                boxes = answer_boxes(launch, [name], len(texts) + 1)
                wanted = texts if mode == [] or name == "damaged" else []
                assert [text.split("\n")[0] for caption, text in boxes] == wanted, \
                    (name, mode, boxes, launch.state())
                code = launch.wait()
                assert code in codes, (name, mode, code)
            finally:
                launch.kill()
            assert os.path.exists(report) == started, (name, mode)
            assert leftovers(target) == [], (name, mode, leftovers(target))


def test_empty_run_extracts_and_deletes():
    source = program_tree("norun", "hello.exe")
    folder = fresh_folder("packages", "norun")
    for package in (sfxpack(os.path.join(folder, "norun.exe"), source, prog=0),
                    assemble(os.path.join(folder, "assembled-norun.exe"), config_block(prog="0"),
                             zip_folder(source, os.path.join(folder, "plain.zip")))):
        target = fresh_folder("target", "norun")
        Launch(package, "/T:" + wine_path(target), "--exit=3").expect_exit(0)
        assert leftovers(target) == []


def hostile_archive(path, entries):
    """An archive written by Python's zipfile with the given (name, data) pairs, names unchecked."""
    import zipfile
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, data in entries:
            archive.writestr(zipfile.ZipInfo(name), data)
    return open(path, "rb").read()


def files_below(folder):
    return sorted(os.path.relpath(os.path.join(root, name), folder)
                  for root, folders, files in os.walk(folder) for name in files + folders)


def test_names_leading_outside_never_escape():
    folder = fresh_folder("packages", "hostile")
    base = fresh_folder("target", "hostile")
    target = os.path.join(base, "inner")
    os.makedirs(target)
    archive = hostile_archive(os.path.join(folder, "hostile.zip"), [
        ("../escaped-1.txt", b"1"), ("..\\escaped-2.txt", b"2"), ("a/../../escaped-3.txt", b"3"),
        ("/abs/escaped-4.txt", b"4"), ("C:/escaped-5.txt", b"5"), ("ok.txt", b"fine")])
    package = assemble(os.path.join(folder, "hostile.exe"), config_block(prog="0"), archive)
    # The first refused name ends the run as a damaged package.
    Launch(package, "/S", "/T:" + wine_path(target)).expect_exit(EXIT_FILE_CORRUPT)
    # Nothing beside the target folder, nothing left inside it, nothing beside the package.
    assert files_below(base) == ["inner"], files_below(base)
    assert not [name for name in os.listdir(folder) if name.startswith("escaped")]


def test_full_disk_during_extraction():
    mount_point = fresh_folder("target", "tmpfs")
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", mount_point],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    if not mounted:
        print("    skipped: no tmpfs can be mounted here")
        return
    try:
        source = program_tree("fulldisk", "hello.exe")
        with open(os.path.join(source, "zz-large.bin"), "wb") as out:
            out.write(os.urandom(2 * 1024 * 1024))
        package = sfxpack(os.path.join(fresh_folder("packages", "fulldisk"), "fulldisk.exe"),
                          source, run="sub\\hello.exe", prog=0)
        launch = Launch(package, "/S", "/T:" + wine_path(mount_point), "--exit=5")
        code = launch.wait()
        # The program itself does not fit: the run ends with the system's code, nothing is
        # started, and the run removes everything it wrote.
        assert code == EXIT_DISK_FULL, code
        assert leftovers(mount_point) == [], leftovers(mount_point)
    finally:
        subprocess.run(["umount", mount_point], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


def silent_hello_package(name):
    """A package of hello made by sfxpack.exe that runs without a popup."""
    source = program_tree(name, "hello.exe")
    return sfxpack(os.path.join(fresh_folder("packages", name), name + ".exe"), source,
                   run="sub\\hello.exe", prog=0)


def test_target_folder_in_the_forms_users_type():
    """Relative, ".", "..", forward slashes, rooted without a drive, a trailing backslash: the
    program runs from an absolute folder below the one meant, and nothing is left anywhere."""
    package = silent_hello_package("forms")
    base = fresh_folder("target", "forms")
    unix_root = wine_path(base)[2:]          # the folder's path on drive Z: without "Z:"
    cases = [
        # name, "/T:" value, the current folder (below base), the folder meant (below base)
        ("relative", "out", "", "out"),
        ("dot", ".", "cwd", "cwd"),
        ("parent", "..\\up", "cwd", "up"),
        ("forward", wine_path(base).replace("\\", "/") + "/fw", "", "fw"),
        ("nodrive", unix_root + "\\nd", "", "nd"),
        ("trailing", wine_path(base) + "\\tr\\", "", "tr"),
        ("trailing-relative", "rel\\", "", "rel"),
    ]
    for name, value, current, meant in cases:
        for folder in (current, meant):
            os.makedirs(os.path.join(base, folder), exist_ok=True)
        report = os.path.join(base, name + "-report.txt")
        arguments = ["/T:" + value, "--exit=4", "--report=" + wine_path(report)]
        code = Launch(package, *arguments, cwd=os.path.join(base, current)).wait()
        assert code == 4, (name, code)
        got = read_report(report)
        assert got["folder"] == wine_path(os.path.join(base, meant)) + "\\vq_ext_temp_0", \
            (name, got["folder"])
        assert got["arguments"] == arguments + ["SFXSOURCE:" + wine_path(package)], (name, got)
        # Nothing left in the folder meant, and no stray tree anywhere below base.
        left = [path for path in files_below(base) if "vq_ext_temp" in path]
        assert left == [], (name, left)


def test_arguments_arrive_exactly():
    """Trailing backslashes, quotation marks and empty arguments reach the program as the
    launcher got them, each one argument, with SFXSOURCE last."""
    package = silent_hello_package("arguments")
    target = fresh_folder("target", "arguments")
    report = os.path.join(target, "report.txt")
    plain = ["/S", "/T:" + wine_path(target), "--report=" + wine_path(report), "--exit=0"]
    awkward = ["C:\\Out\\", "a\"b", "", "x\\\"y", "two\\\\", "with space\\", "\"", "last"]
    arguments = plain + awkward
    Launch(package, *arguments).expect_exit(0)
    got = read_report(report)
    assert got["arguments"] == arguments + ["SFXSOURCE:" + wine_path(package)], got["arguments"]
    # Arguments without such characters arrive as typed, one space after each.
    assert got["command"].startswith(
        '"%s\\vq_ext_temp_0\\sub\\hello.exe" ' % wine_path(target) +
        "".join('%s ' % a for a in plain)), got["command"]
    assert leftovers(target) == []


NSIS_SCRIPT = r"""Unicode true
Target amd64-unicode
Name "Tiny"
OutFile "tiny-setup.exe"
RequestExecutionLevel user
Page instfiles
Section
  IfSilent silent
  MessageBox MB_OK "not silent"
  Quit
silent:
  ReadEnvStr $1 SFX_NSIS_TARGET
  FileOpen $2 "$1\installed.txt" w
  FileWrite $2 "installed silently"
  FileClose $2
  SetErrorLevel 23
  Quit
SectionEnd
"""


def test_nsis_installer_installs_silently_with_s():
    """An installer made by makensis recognises its "/S" only when it stands bare on its command
    line: inside a package, package.exe /S installs silently and ends with the installer's 23."""
    source = fresh_folder("src", "nsis")
    with open(os.path.join(source, "setup.nsi"), "w") as out:
        out.write(NSIS_SCRIPT)
    subprocess.run(["makensis", "-V2", "setup.nsi"], cwd=source, check=True, timeout=120)
    os.remove(os.path.join(source, "setup.nsi"))
    package = sfxpack(os.path.join(fresh_folder("packages", "nsis"), "nsis.exe"), source,
                      run="tiny-setup.exe", prog=0)
    target = fresh_folder("target", "nsis")
    installed = fresh_folder("installed", "nsis")
    # The launcher appends SFXSOURCE: after the caller's arguments, so the installer is told where
    # to install through its environment rather than an option it would have to split off.
    launch = Launch(package, "/S", "/T:" + wine_path(target),
                    env=dict(ENV, SFX_NSIS_TARGET=wine_path(installed)))
    try:
        # A wizard that opened instead would wait for ever: the time limit fails the test.
        assert launch.wait(timeout=60) == 23
    finally:
        launch.kill()
    assert open(os.path.join(installed, "installed.txt")).read() == "installed silently"
    assert leftovers(target) == [], leftovers(target)


def damaged_copy(archive, entry_name):
    """The archive with a byte in the middle of entry_name's data flipped."""
    import zipfile
    import io
    with zipfile.ZipFile(io.BytesIO(archive)) as reader:
        info = reader.getinfo(entry_name)
    offset = info.header_offset
    name_length, extra_length = struct.unpack("<HH", archive[offset + 26:offset + 30])
    at = offset + 30 + name_length + extra_length + info.compress_size // 2
    return archive[:at] + bytes([archive[at] ^ 0x5A]) + archive[at + 1:]


def test_configuration_block_that_does_not_parse_is_damage():
    """A block that does not parse ends the run with 1392 before anything is extracted, the popup
    saying so; an empty block keeps its defaults (nothing to run, everything deleted, 0)."""
    source = program_tree("badblock", "hello.exe")
    folder = fresh_folder("packages", "badblock")
    archive = zip_folder(source, os.path.join(folder, "archive.zip"))
    cases = [("badblock", b"<VQ_ZCD>\r\n<Run>sub\\hello.exe</Run>\r\n", EXIT_FILE_CORRUPT,
              [DAMAGED_TEXT]),
             ("emptyblock", b"", 0, [])]
    for name, block, exit_code, texts in cases:
        package = assemble(os.path.join(folder, name + ".exe"), block, archive)
        for mode in (["/S"], []):
            target = fresh_folder("target", name)
            report = os.path.join(target, "report.txt")
            launch = Launch(package, *mode, "/T:" + wine_path(target),
                            "--report=" + wine_path(report))
            try:
                boxes = answer_boxes(launch, [name], len(texts) + 1)
                assert [text for caption, text in boxes] == (texts if not mode else []), \
                    (name, mode, boxes, launch.state())
                launch.expect_exit(exit_code, (name, mode))
            finally:
                launch.kill()
            assert not os.path.exists(report), (name, mode)
            assert os.listdir(target) == [], (name, mode, os.listdir(target))


def test_damaged_entry_ends_the_run():
    """A damaged entry before the program or in the program's own entry: nothing is started,
    nothing is left, the exit code says so, and only the popup says it in words."""
    source = program_tree("damaged-entry", "hello.exe")
    with open(os.path.join(source, "a-data.bin"), "wb") as out:
        out.write(bytes(range(256)) * 512)
    folder = fresh_folder("packages", "damaged-entry")
    good = zip_folder(source, os.path.join(folder, "good.zip"))
    run = "sub\\hello.exe"
    for name, entry in (("before", "a-data.bin"), ("program", "sub/hello.exe")):
        package = assemble(os.path.join(folder, name + ".exe"), config_block(run=run, prog="1"),
                           damaged_copy(good, entry))
        for mode in (["/S"], []):
            target = fresh_folder("target", "damaged-" + name)
            report = os.path.join(target, "report.txt")
            launch = Launch(package, *mode, "/T:" + wine_path(target), "--exit=6",
                            "--report=" + wine_path(report))
            try:
                boxes = answer_boxes(launch, [name], 2)
                if mode:
                    assert boxes == [], (name, boxes)
                else:
                    assert len(boxes) == 1, (name, boxes)
                    lines = boxes[0][1].split("\n")
                    assert lines[0] == DAMAGED_TEXT, (name, boxes)
                    assert lines[-1].startswith(entry.replace("/", "\\") + ": "), (name, boxes)
                launch.expect_exit(EXIT_FILE_CORRUPT, (name, mode))
            finally:
                launch.kill()
            assert not os.path.exists(report), (name, mode, "the program was started")
            assert leftovers(target) == [], (name, mode, leftovers(target))


def test_run_without_a_display_goes_silently():
    """No display, so no popup can be made: the run goes on without it."""
    source = program_tree("nodisplay", "hello.exe")
    package = sfxpack(os.path.join(fresh_folder("packages", "nodisplay"), "nodisplay.exe"),
                      source, run="sub\\hello.exe", title="No display", prog=1)
    target = fresh_folder("target", "nodisplay")
    report = os.path.join(target, "report.txt")
    env = {key: value for key, value in ENV.items() if key != "DISPLAY"}
    code = Launch(package, "/T:" + wine_path(target), "--exit=8", "--report=" + wine_path(report),
                  env=env).wait()
    assert code == 8, code
    assert os.path.exists(report), "the program was not started"
    assert leftovers(target) == []


def test_refused_and_overlong_entries_end_the_run():
    """The hostile fixtures (Python's zipfile, bytes patched where they must lie): a folder entry
    with a NUL inside its name, Windows device names, stored data longer than its declared size
    (0 and 65536 bytes). Each run ends as a damaged package at once, without hanging; nothing is
    written beside the folder, the folder's parent keeps its attributes, nothing is left."""
    folder = fresh_folder("packages", "refused")
    for name in ("nulfolder", "devices", "storedlong0", "storedlong64k"):
        archive = open(os.path.join(ARGS.fixtures, "hostile", name + ".zip"), "rb").read()
        package = assemble(os.path.join(folder, name + ".exe"),
                           config_block(run="run.cmd", prog="0"), archive)
        base = fresh_folder("target", "refused-" + name)
        target = os.path.join(base, "inner")
        os.makedirs(target)
        modes = (os.stat(base).st_mode, os.stat(target).st_mode)
        code = Launch(package, "/S", "/T:" + wine_path(target)).wait(timeout=60)
        assert code == EXIT_FILE_CORRUPT, (name, code)
        assert files_below(base) == ["inner"], (name, files_below(base))
        assert (os.stat(base).st_mode, os.stat(target).st_mode) == modes, name


# --- Unicode: names, folders, arguments and captions beyond the ANSI code page (1252) ----------

POLISH, CJK, EMOJI, CYRILLIC = "Zażółć gęślą", "漢字", "🎉", "Кириллица"
UNICODE_TITLE = "%s %s %s" % (POLISH, CJK, EMOJI)


def read_wide_report(path):
    """widehello's report: arguments (from the first on), working folder, files it found, and
    the ANSI and OEM code pages it ran with."""
    lines = open(path, encoding="utf-8").read().splitlines()
    arguments = [re.match(r"argument \d+: \[(.*)\]$", line).group(1)
                 for line in lines if line.startswith("argument ")]
    folder = next(line.split(": ", 1)[1] for line in lines if line.startswith("working folder"))
    files = sorted(line.split(": ", 1)[1] for line in lines if line.startswith("file: "))
    code_pages = next(line.split(": ", 1)[1] for line in lines if line.startswith("code pages"))
    return {"arguments": arguments[1:], "folder": folder, "files": files,
            "code_pages": code_pages}


def test_package_made_by_an_earlier_sfxpack():
    """The kept fixture runs as it was made, and its data segment behind today's launcher."""
    kept = open(os.path.join(ARGS.kept_fixtures, "earlier-sfxpack.exe"), "rb").read()
    folder = fresh_folder("packages", "earlier")
    as_made = os.path.join(folder, "as-made.exe")
    open(as_made, "wb").write(kept)
    image = open(os.path.join(ARGS.bin, "launcher.exe"), "rb").read()
    restubbed = os.path.join(folder, "restubbed.exe")
    open(restubbed, "wb").write(image + kept[kept.index(MARKER, SEARCH_START):])
    # The kept package's own launcher quotes every argument; today's quotes only where needed.
    for package, quoting in ((as_made, always_quoted), (restubbed, command_line_argument)):
        check_hello_run(package, ["/S"], 5, quoting)
        check_hello_run(package, [], 6, quoting)


def unicode_tree(name):
    """widehello under a Cyrillic folder, data named in Polish, CJK and emoji, and a deep folder
    (sfxpack.exe resolves the source folders it walks, which Wine cannot do beyond 260
    characters, so the long path is made by the target folder's own length)."""
    source = fresh_folder("src", name)
    program = os.path.join(CYRILLIC, "program-ą.exe")
    os.makedirs(os.path.join(source, CYRILLIC))
    shutil.copy(os.path.join(ARGS.bin, "widehello.exe"), os.path.join(source, program))
    entries = [os.path.join(CJK, "データ.txt"), "%s %s.txt" % (POLISH, EMOJI)]
    deep = os.path.join(*["głęboki-%d-%s" % (level, "x" * 40) for level in range(2)])
    entries.append(os.path.join(deep, "plik-ż.txt"))
    for entry in entries:
        os.makedirs(os.path.dirname(os.path.join(source, entry)), exist_ok=True)
        open(os.path.join(source, entry), "w", encoding="utf-8").write(entry)
    return source, program.replace("/", "\\"), [e.replace("/", "\\") for e in entries]


def expected_listing(program, entries, created):
    """Every file and folder below the extraction folder, as widehello lists them: the entries
    and what the program made, nothing of the launcher's."""
    listed = set()
    for path in [program] + entries + [created]:
        parts = path.split("\\")
        listed.update("\\".join(parts[:i]) for i in range(1, len(parts) + 1))
    return sorted(listed)


def test_unicode_package_folder_target_arguments_and_names():
    """An sfxpack package with Unicode names, Title and Run, saved in a folder so named, run with
    /T: so named and arguments beyond the code page; the program gets them exactly, finds every
    entry under its name (one beyond 260 characters), creates a file, and nothing is left."""
    source, program, entries = unicode_tree("unicode")
    folder = fresh_folder("packages", "%s %s %s" % (POLISH, CJK, EMOJI))
    package = sfxpack(os.path.join(folder, "pakiet-%s-%s.exe" % (CJK, EMOJI)), source,
                      run=program, title=UNICODE_TITLE, prog=0)
    # The program's folder stays within 260 characters (a program cannot be started beyond
    # them), the deep entry's path goes past them.
    target = fresh_folder("target", "cel %s %s %s" % (POLISH, CJK, EMOJI), "d" * 100)
    assert len(wine_path(target) + "\\vq_ext_temp_0\\" + entries[-1]) > 260
    report = os.path.join(target, "raport-ż.txt")
    created = "utworzony-%s-%s-%s.txt" % (CYRILLIC, CJK, EMOJI)
    arguments = ["/T:" + wine_path(target), "--report=" + wine_path(report), "--exit=7",
                 "--create=" + created, "%s %s %s" % (POLISH, CJK, EMOJI), CYRILLIC + "\"",
                 "ünïcödé \"q\""]
    code = Launch(package, *arguments).wait()
    assert code == 7, code
    got = read_wide_report(report)
    assert got["arguments"] == arguments + ["SFXSOURCE:" + wine_path(package)], got["arguments"]
    assert got["folder"] == wine_path(target) + "\\vq_ext_temp_0", got["folder"]
    assert got["files"] == expected_listing(program, entries, created), got["files"]
    assert leftovers(target) == [], leftovers(target)


def test_unicode_temp_folder():
    """Without /T: the extraction folder goes into %TEMP%, here named beyond the code page."""
    source, program, entries = unicode_tree("unicode-temp")
    package = sfxpack(os.path.join(fresh_folder("packages", "temp"), "temp.exe"), source,
                      run=program, prog=0)
    temp = fresh_folder("target", "temp %s %s" % (CJK, EMOJI))
    report = os.path.join(ARGS.work, "temp-report.txt")
    # Wine takes TEMP and TMP from the registry's user environment, not from the Linux one.
    key = "HKCU\\Environment"
    saved = {name: re.search(r"%s\s+(REG_\w+)\s+(.*)" % name, wine("reg", "query", key).stdout)
             for name in ("TEMP", "TMP")}
    try:
        for name in saved:
            wine("reg", "add", key, "/v", name, "/t", "REG_SZ", "/d", wine_path(temp), "/f")
        code = Launch(package, "--report=" + wine_path(report), "--exit=3").wait()
    finally:
        for name, found in saved.items():
            if found:
                wine("reg", "add", key, "/v", name, "/t", found.group(1), "/d",
                     found.group(2).strip(), "/f")
    assert code == 3, code
    got = read_wide_report(report)
    assert got["folder"] == wine_path(temp) + "\\vq_ext_temp_0", got["folder"]
    assert got["files"] == expected_listing(program, entries, program), got["files"]
    assert leftovers(temp) == [], leftovers(temp)


def patched_names(archive, names):
    """The archive with each placeholder name's bytes replaced by its stored bytes (same length)
    in the local and central headers."""
    for placeholder, stored in names:
        assert len(placeholder) == len(stored) and archive.count(placeholder) == 2
        archive = archive.replace(placeholder, stored)
    return archive


def test_utf8_flagged_and_oem_entry_names():
    """Python's zipfile sets bit 11 for the Cyrillic, CJK and emoji names; the system-0 names
    are raw cp437 bytes without it (Wine's OEM code page), one of them beyond code page 1252."""
    import zipfile
    folder = fresh_folder("packages", "names")
    path = os.path.join(folder, "names.zip")
    utf8_names = ["%s/файл.txt" % CYRILLIC, "%s/ファイル.txt" % CJK, "%s.txt" % EMOJI]
    oem = [(b"OEM1-xx.txt", b"caf\x82-\xe2\xce.txt"), (b"OEM2x.txt", b"na\x8bve.txt")]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        info = zipfile.ZipInfo("sub/widehello.exe")
        archive.writestr(info, open(os.path.join(ARGS.bin, "widehello.exe"), "rb").read())
        for name in utf8_names:
            archive.writestr(zipfile.ZipInfo(name), name.encode("utf-8"))
        for placeholder, stored in oem:
            info = zipfile.ZipInfo(placeholder.decode("ascii"))
            info.create_system = 0
            archive.writestr(info, stored)
    data = patched_names(open(path, "rb").read(), oem)
    with zipfile.ZipFile(io_bytes(data)) as check:
        flags = {i.orig_filename: (i.flag_bits & 0x800, i.create_system) for i in check.infolist()}
    assert all(flags[name] == (0x800, 3) for name in utf8_names), flags
    package = assemble(os.path.join(folder, "names.exe"),
                       config_block(run="sub\\widehello.exe", prog="0"), data)
    target = fresh_folder("target", "names")
    report = os.path.join(target, "report.txt")
    Launch(package, "/T:" + wine_path(target), "--report=" + wine_path(report),
           "--exit=2").expect_exit(2)
    got = read_wide_report(report)
    decoded = [n.replace("/", "\\") for n in utf8_names] + ["café-Γ╬.txt", "naïve.txt"]
    assert got["files"] == expected_listing("sub\\widehello.exe", decoded,
                                            "sub\\widehello.exe"), got["files"]
    assert leftovers(target) == [], leftovers(target)


def io_bytes(data):
    import io
    return io.BytesIO(data)


def test_unicode_title_is_the_popup_caption():
    source = program_tree("unicode-caption", "waitforrelease.exe")
    package = sfxpack(os.path.join(fresh_folder("packages", "unicode-caption"), "caption.exe"),
                      source, run="sub\\waitforrelease.exe", title=UNICODE_TITLE, prog=1)
    target = fresh_folder("target", "unicode-caption")
    started, release = os.path.join(target, "started"), os.path.join(target, "release")
    launch = Launch(package, "/T:" + wine_path(target), "--started=" + wine_path(started),
                    "--release=" + wine_path(release), "--exit=4")
    try:
        wait_until("the program to start", lambda: os.path.exists(started))
        captions = [d["caption"] for d in probe_dialogs()]
        assert UNICODE_TITLE in captions, captions
    finally:
        open(release, "w").close()
    launch.expect_exit(4)
    assert leftovers(target) == []


TESTS = [test_launcher_image, test_silent_runs, test_popup_runs, test_caption_while_program_runs,
         test_cancel_with_escape_during_a_large_extraction, test_package_without_data_segment,
         test_damaged_archive_and_passwords, test_empty_run_extracts_and_deletes,
         test_names_leading_outside_never_escape, test_full_disk_during_extraction,
         test_target_folder_in_the_forms_users_type, test_arguments_arrive_exactly,
         test_damaged_entry_ends_the_run, test_run_without_a_display_goes_silently,
         test_refused_and_overlong_entries_end_the_run, test_package_made_by_an_earlier_sfxpack,
         test_unicode_package_folder_target_arguments_and_names, test_unicode_temp_folder,
         test_utf8_flagged_and_oem_entry_names, test_unicode_title_is_the_popup_caption,
         test_nsis_installer_installs_silently_with_s,
         test_configuration_block_that_does_not_parse_is_damage]


# --- set-up: display, Wine prefix ----------------------------------------------------------------

def start_display():
    """Our own Xvfb when no display is given; returns its process or None."""
    if os.environ.get("DISPLAY"):
        return None
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    if not number:
        raise SystemExit("Xvfb did not start")
    ENV["DISPLAY"] = ":" + number
    return xvfb


# What every end-to-end file is given; each adds the fixture folders it reads.
COMMON_OPTIONS = ("--bin", "--wine-run", "--wine-prefix-script", "--prefix", "--work",
                  "--artifacts")
OPTIONS = COMMON_OPTIONS + ("--fixtures", "--kept-fixtures")


def main(tests=None, description=None, options=OPTIONS, lang="C.UTF-8"):
    """Runs tests (these of this file by default) on a display and a Wine prefix of their own,
    with Wine's code pages those of the UTF-8 locale lang; other end-to-end files run theirs
    through it. Returns the process exit status."""
    global ARGS, ENV
    parser = argparse.ArgumentParser(description=description or __doc__.splitlines()[0])
    for option in options:
        parser.add_argument(option, required=True)
    parser.add_argument("-k", "--filter", default="", help="run the tests whose name has this")
    ARGS = parser.parse_args()
    # Wine opens non-ASCII paths only under a UTF-8 locale (C.UTF-8 gives code page 1252).
    ENV = dict(os.environ, WINEPREFIX=ARGS.prefix, WINEDEBUG="-all", LANG=lang, SFX_WINE_LANG=lang,
               SFX_WINE_TIMEOUT=str(RUN_TIMEOUT))
    ENV.pop("LC_ALL", None)
    os.makedirs(ARGS.artifacts, exist_ok=True)
    shutil.rmtree(ARGS.work, ignore_errors=True)
    os.makedirs(ARGS.work)
    xvfb = start_display()
    # A wineserver of this prefix left from a run on another display goes first.
    run_quiet(["wineserver", "-k"], timeout=60)
    run_quiet([ARGS.wine_prefix_script], timeout=400)
    passed = failed = 0
    try:
        for test in tests or TESTS:
            if ARGS.filter not in test.__name__:
                continue
            started = time.monotonic()
            try:
                test()
                passed += 1
                print("PASS %s (%.1f s)" % (test.__name__, time.monotonic() - started), flush=True)
            except Exception:  # a failed check or a broken step: report it and go on
                failed += 1
                print("FAIL %s\n%s" % (test.__name__, traceback.format_exc()), flush=True)
    finally:
        run_quiet(["wineserver", "-k"], timeout=60)
        if xvfb:
            xvfb.terminate()
            xvfb.wait(timeout=10)
    print("%d passed, %d failed" % (passed, failed))
    if failed or not passed:
        return 1
    # Trees and packages of a passing run are of no further use, and take hundreds of megabytes;
    # a failing run keeps them to be looked at.
    shutil.rmtree(ARGS.work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
