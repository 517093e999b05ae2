#!/usr/bin/env python3
"""End-to-end tests of console packages (launcher-console.exe) under Wine.

The packed program (consoleprogram) echoes its arguments, copies standard input to standard
output, writes to standard error and exits with the code it is given. The caller reads the
program's output through a pipe and a file and feeds its input through a pipe; the launcher's own
lines come on standard error; Ctrl+C reaches the program through the console (sendbreak). Packages
are made by sfxpack.exe with --console; launcher_e2e's helpers do the rest.
"""
import os
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import launcher_e2e as e2e  # noqa: E402

wine_path = e2e.wine_path
PROGRAM = "consoleprogram.exe"
DAMAGED_TEXT = e2e.DAMAGED_TEXT


def bin_path(name):
    return os.path.join(e2e.ARGS.bin, name)


def console_package(name, program=PROGRAM, stub="launcher-console.exe", extra=()):
    source = e2e.program_tree(name, program)
    run = "sub\\" + program
    package = os.path.join(e2e.fresh_folder("packages", name), name + ".exe")
    command = ["create", "--console", "--stub", wine_path(bin_path(stub)), "--out",
               wine_path(package), "--run", run, "--title", "Console ż", "--encrypt", *extra,
               wine_path(source)]
    e2e.run_sfxpack(command)
    return package


def run_wine(package, *arguments, stdin=b"", stdout=subprocess.PIPE):
    """The package under Wine as a script starts it: wine directly, the caller's handles given
    (wine-run would put files in between). Returns (exit status, stdout bytes, stderr text)."""
    result = subprocess.run(["timeout", "-k", "10", str(e2e.RUN_TIMEOUT), "wine", package,
                             *arguments], env=e2e.ENV, input=stdin, stdout=stdout,
                            stderr=subprocess.PIPE, check=False)
    return result.returncode, result.stdout, result.stderr.decode("utf-8", "replace")


def local_header(package, name):
    """The offset of the entry's local header: searched after the marker, since the launcher
    image itself may hold the signature's bytes."""
    at = package.index(e2e.MARKER, e2e.SEARCH_START)
    while True:
        at = package.index(b"PK\x03\x04", at + 1)
        if package[at + 30:at + 30 + len(name)] == name:
            return at


def arguments_echoed(output):
    return [line.split(": [", 1)[1][:-1] for line in output.decode("utf-8").splitlines()
            if line.startswith("argument ")]


def test_console_images():
    """Both images stay under 464 KiB (the Zstandard decoder of compact packages included) without the marker after 100000; launcher-console.exe is a
    console-subsystem image, launcher.exe a GUI one."""
    for name, subsystem in (("launcher.exe", 2), ("launcher-console.exe", 3)):
        image = open(bin_path(name), "rb").read()
        print("    %s: %d bytes" % (name, len(image)))
        assert len(image) < 464 * 1024, "%s is %d bytes" % (name, len(image))
        assert image.find(e2e.MARKER, e2e.SEARCH_START) == -1, name
        pe = int.from_bytes(image[0x3C:0x40], "little")
        assert int.from_bytes(image[pe + 24 + 68:pe + 24 + 70], "little") == subsystem, name


def test_pipes_files_exit_code_and_nothing_left():
    """Arguments (Unicode and quoted ones), standard input through a pipe, standard output through
    a pipe and into a file, the program's standard error, the exit code; /S and Prog 1 alike; no
    progress line on a redirected standard error, nothing of the launcher on standard output.
    (Wine hands a started program its parent's standard handles even when they are not passed, so
    this cannot tell whether the launcher passes them; Windows does not.)"""
    stdin = "line one\r\nzażółć 漢字\n".encode("utf-8")
    for program in (PROGRAM,):
        package = console_package("pipes-" + program[:-4], program)
        for mode in ([], ["/S"]):
            target = e2e.fresh_folder("target", "pipes")
            arguments = mode + ["/T:" + wine_path(target), "with space", "Zażółć 漢字", "--stdin",
                                "--exit=7"]
            code, output, errors = run_wine(package, *arguments, stdin=stdin)
            assert code == 7, (program, mode, code, errors)
            echoed = arguments_echoed(output)
            assert echoed == arguments + ["SFXSOURCE:" + wine_path(package)], (program, echoed)
            assert output.endswith(stdin), (program, output)
            assert errors.splitlines() == ["program's standard error"], (program, errors)
            assert e2e.leftovers(target) == [], e2e.leftovers(target)

            out_file = os.path.join(target, "..", "pipes-out.txt")
            with open(out_file, "wb") as handle:
                code, _, errors = run_wine(package, *arguments, stdin=stdin, stdout=handle)
            assert code == 7, (program, code, errors)
            assert open(out_file, "rb").read() == output, program
            assert e2e.leftovers(target) == [], e2e.leftovers(target)


def test_launcher_messages_on_standard_error():
    """A damaged package or configuration block, a wrong password and a missing program: one line
    each on standard error with the GUI's text, the table's exit code, nothing on standard output and nothing left."""
    package = console_package("messages")
    data = open(package, "rb").read()
    central = data.rfind(b"PK\x01\x02")
    folder = os.path.dirname(package)
    damaged = os.path.join(folder, "damaged.exe")
    open(damaged, "wb").write(data[:central] + b"PK\x01\x03" + data[central + 4:])
    no_segment = os.path.join(folder, "nosegment.exe")
    open(no_segment, "wb").write(open(bin_path("launcher-console.exe"), "rb").read())
    # a package whose Run names a file it does not hold (sfxpack refuses to make one)
    source = e2e.program_tree("missing", PROGRAM)
    os.remove(os.path.join(source, "sub", PROGRAM))
    block = e2e.config_block(run="sub\\" + PROGRAM, prog="1")
    console_missing = os.path.join(folder, "missing.exe")
    open(console_missing, "wb").write(
        open(bin_path("launcher-console.exe"), "rb").read() + e2e.MARKER +
        struct.pack("<I", len(block)) + block +
        e2e.zip_folder(source, os.path.join(folder, "missing.zip")))
    # a configuration block that is not well formed (a tag left open): nothing is extracted
    bad_block = os.path.join(folder, "badblock.exe")
    block = e2e.config_block(run="sub\\" + PROGRAM).replace(b"</VQ_ZCD>", b"</VQ_ZC")
    open(bad_block, "wb").write(
        open(bin_path("launcher-console.exe"), "rb").read() + e2e.MARKER +
        struct.pack("<I", len(block)) + block +
        e2e.zip_folder(e2e.program_tree("badblock", PROGRAM), os.path.join(folder, "bad.zip")))
    cases = [
        # package, launcher switches, lines on standard error, exit code
        (bad_block, [], [DAMAGED_TEXT], e2e.EXIT_FILE_CORRUPT),
        (bad_block, ["/S"], [DAMAGED_TEXT], e2e.EXIT_FILE_CORRUPT),
        (damaged, [], ["Damaged or not a zip file"], e2e.EXIT_FILE_CORRUPT),
        (damaged, ["/S"], ["Damaged or not a zip file"], e2e.EXIT_FILE_CORRUPT),
        (no_segment, [], ["Data segment not found.",
                          "The central directory was not found in the archive (or you were trying "
                          "to open not the last disk of a multi-disk archive)"],
         e2e.EXIT_FILE_CORRUPT),
        (console_missing, [], ["The program sub\\%s is not in the package." % PROGRAM], 2),
    ]
    bad_entry = os.path.join(folder, "badentry.exe")
    at = local_header(data, ("sub/" + PROGRAM).encode("ascii"))
    name_length, extra_length = (int.from_bytes(data[at + 26 + 2 * i:at + 28 + 2 * i], "little")
                                 for i in range(2))
    middle = at + 30 + name_length + extra_length + 1000
    open(bad_entry, "wb").write(data[:middle] + bytes(b ^ 0x55 for b in data[middle:middle + 64])
                                + data[middle + 64:])
    # a damaged entry (bytes inside the program's data flipped): the GUI's message in one line
    cases.append((bad_entry, [], [DAMAGED_TEXT + " sub\\%s: " % PROGRAM], e2e.EXIT_FILE_CORRUPT))
    for path, switches, lines, wanted in cases:
        target = e2e.fresh_folder("target", "messages")
        result = e2e.wine(bin_path("exitcodeof.exe"), path, *switches, "/T:" + wine_path(target))
        # exitcodeof's own line alone: the launcher writes nothing to standard output
        assert result.stdout.splitlines() == ["exit code of the started program: %d" % wanted], \
            (path, switches, result.stdout, result.stderr)
        errors = result.stderr.splitlines()
        assert len(errors) == len(lines) and all(
            line == expected or (expected.endswith(": ") and line.startswith(expected))
            for line, expected in zip(errors, lines)), (path, switches, result.stderr)
        assert e2e.leftovers(target) == [], (path, e2e.leftovers(target))


def test_ctrl_c_goes_to_the_program_and_the_launcher_cleans_up():
    """sendbreak gives the package a console of its own and sends Ctrl+C to it while the program
    waits: the program gets it and ends with its code (42), the launcher stays, cleans up and
    exits with 42. Wine 8 delivers only Ctrl+C (Ctrl+Break to a process group fails in
    GenerateConsoleCtrlEvent), so Ctrl+Break is tried and reported, not required."""
    package = console_package("ctrlc")
    for flag in ("--ctrl-c", None):
        target = e2e.fresh_folder("target", "ctrlc")
        started = os.path.join(target, "..", "ctrlc-started")
        if os.path.exists(started):
            os.remove(started)
        arguments = ([flag] if flag else []) + [wine_path(started), wine_path(package),
                                                "/T:" + wine_path(target),
                                                "--break-wait=" + wine_path(started), "--exit=42"]
        result = e2e.wine(bin_path("sendbreak.exe"), *arguments)
        if flag is None and "GenerateConsoleCtrlEvent failed" in result.stdout:
            print("    Ctrl+Break: this Wine cannot send it (%s)" % result.stdout.strip())
            e2e.wine("taskkill", "/f", "/im", "ctrlc.exe", timeout=60)
            e2e.wine("taskkill", "/f", "/im", PROGRAM, timeout=60)
            continue
        assert "event sent" in result.stdout, result.stdout + result.stderr
        assert "exit code of the started program: 42" in result.stdout, result.stdout
        assert e2e.leftovers(target) == [], e2e.leftovers(target)


def test_ctrl_c_while_extracting_cancels_the_run():
    """Ctrl+C sent once the extraction folder exists, while thousands of small entries are still
    being written: the run is cancelled as Esc cancels the popup (1223), the program never starts
    and nothing is left. (The launcher's lines go to sendbreak's own console, not read here.)"""
    source = e2e.program_tree("ctrlcextract", PROGRAM)
    many = os.path.join(source, "many")
    os.makedirs(many)
    for number in range(6000):
        with open(os.path.join(many, "%05d.txt" % number), "w") as out:
            out.write("entry %d\n" % number)
    package = os.path.join(e2e.fresh_folder("packages", "ctrlcextract"), "ctrlcextract.exe")
    e2e.run_sfxpack(["create", "--console", "--stub", wine_path(bin_path("launcher-console.exe")),
                     "--out", wine_path(package), "--run", "sub\\" + PROGRAM, wine_path(source)])
    target = e2e.fresh_folder("target", "ctrlcextract")
    started = os.path.join(target, "vq_ext_temp_0")
    result = e2e.wine(bin_path("sendbreak.exe"), "--ctrl-c", wine_path(started), wine_path(package),
                      "/S", "/T:" + wine_path(target), "--exit=42")
    assert "event sent" in result.stdout, result.stdout + result.stderr
    assert "exit code of the started program: %d" % e2e.EXIT_CANCELLED in result.stdout, \
        result.stdout + result.stderr
    assert e2e.leftovers(target) == [], e2e.leftovers(target)


def start_waiting(name):
    """A console package of waitforrelease, started and waiting to be released."""
    target = e2e.fresh_folder("target", name)
    signals = e2e.fresh_folder("signals", name)
    paths = {key: os.path.join(signals, key) for key in ("started", "release")}
    package = console_package(name, "waitforrelease.exe")
    launch = e2e.Launch(package, "/T:" + wine_path(target),
                        *("--%s=%s" % (key, wine_path(path)) for key, path in paths.items()))
    e2e.wait_until("the program to start", lambda: os.path.exists(paths["started"]),
                   timeout=e2e.RUN_TIMEOUT)
    return launch, target, paths


def test_end_of_session_leaves_a_running_programs_files_to_the_next_run():
    """The console image's hidden window (captioned with the package's name) gets
    WM_QUERYENDSESSION and WM_ENDSESSION, as at log-off, and answers yes; the program still runs
    after the grace, so none of its files is deleted: the folder keeps exactly the package's
    entries, its lock beside it is let go, and the next run removes it once the program has ended. The Restart Manager closing
    applications ends no session: the launcher waits on and ends with the program's code."""
    launch, target, paths = start_waiting("sessionend")
    try:
        answer = e2e.wine(bin_path("endsession.exe"), "sessionend", timeout=60)
        assert answer.returncode == 0, "no window found: " + answer.stdout + answer.stderr
        assert "query answer: 1" in answer.stdout, answer.stdout
        folder = os.path.join(target, "vq_ext_temp_0")
        assert sorted(os.listdir(folder)) == ["readme.txt", "sub"], os.listdir(folder)
        assert os.path.exists(folder + ".lck")
        e2e.wine("taskkill", "/f", "/im", "sessionend.exe", timeout=60)
        e2e.wait_until("the launcher to go", lambda: not launch.running())
    finally:
        open(paths["release"], "w").close()
        launch.kill()
    time.sleep(1)  # the released program ends on its own
    later = e2e.silent_hello_package("after-sessionend")
    e2e.Launch(later, "/S", "/T:" + wine_path(target), "--exit=5").expect_exit(5)
    assert e2e.leftovers(target) == [], e2e.leftovers(target)

    launch, target, paths = start_waiting("closeapp")
    try:
        answer = e2e.wine(bin_path("endsession.exe"), "closeapp", "closeapp", timeout=60)
        assert answer.returncode == 0, "no window found: " + answer.stdout + answer.stderr
        assert launch.running()
        open(paths["release"], "w").close()
        launch.expect_exit(0)
    finally:
        open(paths["release"], "w").close()
        launch.kill()
    assert e2e.leftovers(target) == [], e2e.leftovers(target)


def test_sfxpack_create_console_and_inspect():
    """--console takes launcher-console.exe and refuses launcher.exe; inspect shows each
    package's subsystem in text and JSON."""
    console = console_package("inspected")
    sfxpack = bin_path("sfxpack.exe")
    source = e2e.program_tree("refused", PROGRAM)
    refused = os.path.join(e2e.fresh_folder("packages", "refused"), "refused.exe")
    result = e2e.wine(sfxpack, "create", "--console", "--stub", wine_path(bin_path("launcher.exe")),
                      "--out", wine_path(refused), wine_path(source))
    assert result.returncode == 1 and "is a GUI image; give --stub launcher-console.exe" in \
        result.stderr, result.stdout + result.stderr
    assert os.listdir(os.path.dirname(refused)) == []
    gui = e2e.silent_hello_package("inspected-gui")
    for package, subsystem in ((console, "console"), (gui, "gui")):
        report = e2e.wine(sfxpack, "inspect", "--json", wine_path(package))
        assert '"subsystem": "%s"' % subsystem in report.stdout, report.stdout
        text = e2e.wine(sfxpack, "inspect", wine_path(package))
        assert "subsystem:            %s" % subsystem in text.stdout, text.stdout


TESTS = [test_console_images, test_pipes_files_exit_code_and_nothing_left,
         test_launcher_messages_on_standard_error,
         test_ctrl_c_goes_to_the_program_and_the_launcher_cleans_up,
         test_ctrl_c_while_extracting_cancels_the_run,
         test_end_of_session_leaves_a_running_programs_files_to_the_next_run,
         test_sfxpack_create_console_and_inspect]


def main():
    return e2e.main(TESTS, __doc__.splitlines()[0],
                    e2e.COMMON_OPTIONS + ("--fixtures",))


if __name__ == "__main__":
    sys.exit(main())
