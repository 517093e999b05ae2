#!/usr/bin/env python3
"""End-to-end tests of the arguments a package hands its program, under Wine.

A batch program (Run naming a .cmd) gets each of the caller's arguments as one %N, whatever it
holds, and none of them runs a command or redirects output; an argument cmd.exe cannot carry is
refused with 160. A real NSIS installer gets its folder switch last. Packages are made by
sfxpack.exe; launcher_e2e's helpers do the rest.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import launcher_e2e as e2e  # noqa: E402

wine_path = e2e.wine_path
EXIT_BAD_ARGUMENTS = 160
BATCH_EXIT = 7

# Started as package.exe /T:FOLDER RECORD [ARGUMENT]: the launcher hands on its own switches too,
# so %1 is /T:, %2 the record file. Writes %3 (the argument under test) and %4 (then the source
# argument) to the record, the redirection first so that nothing of an argument can be read as a
# handle number, then ends with its own exit code. Anything an argument injected runs between.
RECORDING_BATCH = "\r\n".join([
    "@echo off",
    ">%2 echo %3",
    ">>%2 echo %4",
    "exit /b %d" % BATCH_EXIT,
    ""])

# What callers hand a package as one argument each: an argument-vector API, a script runner, a CI
# step passing a user's text.
HOSTILE_ARGUMENTS = [
    "a&echo.X>{injected}",
    "a|echo.X>{injected}",
    "a&&echo.X>{injected}",
    'x" & echo.X>{injected} & "',
    'x\\" & echo.X>{injected} & "',
    "a^&echo.X>{injected}",
    "(echo.X>{injected})",
    "%PATH%",
    "!PATH!",
    "https://example.com/a%20b?c=1&d=2",
    "^",
    "C:\\Out\\",
    "",
    "plain",
    "two words",
]


def batch_package(name):
    source = e2e.fresh_folder("src", name)
    os.makedirs(os.path.join(source, "sub"))
    with open(os.path.join(source, "sub", "record.cmd"), "w", newline="") as out:
        out.write(RECORDING_BATCH)
    package = os.path.join(e2e.fresh_folder("packages", name), name + ".exe")
    e2e.run_sfxpack(["create", "--out", wine_path(package), "--run", "sub\\record.cmd", "--prog",
                     "0", wine_path(source)])
    return package


def recorded(path):
    """The two lines the batch file wrote: %3 and %4 as cmd.exe expanded them."""
    lines = open(path, encoding="utf-8", errors="replace").read().splitlines()
    return lines + [None] * (2 - len(lines))


def unquoted(text):
    return text[1:-1] if len(text) >= 2 and text[0] == text[-1] == '"' else text


def test_batch_program_gets_each_argument_whole_and_runs_none():
    """Each hostile argument reaches the batch file as its %3, nothing it holds runs or
    redirects, the batch file's own exit code comes back and the source argument is %4, quoted.
    Quotation marks inside arrive doubled (cmd.exe's own escape); % is kept from expanding as
    Windows' cmd.exe does, which Wine's does not fully follow, so there the text is not compared."""
    package = batch_package("batch")
    target = e2e.fresh_folder("target", "batch")
    signals = e2e.fresh_folder("signals", "batch")
    injected = os.path.join(signals, "injected.txt")
    for template in HOSTILE_ARGUMENTS:
        argument = template.format(injected=wine_path(injected))
        record = os.path.join(signals, "record.txt")
        if os.path.exists(record):
            os.remove(record)
        launch = e2e.Launch(package, "/T:" + wine_path(target), wine_path(record), argument)
        launch.expect_exit(BATCH_EXIT, argument)
        assert not os.path.exists(injected), (argument, open(injected).read())
        first, source = recorded(record)
        assert source == '"SFXSOURCE:%s"' % wine_path(package), (argument, source)
        if "%" not in argument and "!" not in argument:
            assert unquoted(first) == argument.replace('"', '""'), (argument, first)
        assert e2e.leftovers(target) == [], (argument, e2e.leftovers(target))


def test_batch_argument_with_a_line_break_is_refused():
    """cmd.exe ends a command at a line break: such an argument starts nothing and ends with 160,
    everything extracted deleted."""
    package = batch_package("linebreak")
    target = e2e.fresh_folder("target", "linebreak")
    signals = e2e.fresh_folder("signals", "linebreak")
    record = os.path.join(signals, "record.txt")
    for argument in ("first\nsecond", "first\r\nsecond"):
        e2e.Launch(package, "/T:" + wine_path(target), wine_path(record),
                   argument).expect_exit(EXIT_BAD_ARGUMENTS, repr(argument))
        assert not os.path.exists(record), repr(argument)
        assert e2e.leftovers(target) == [], e2e.leftovers(target)


def test_batch_package_in_a_folder_named_with_cmd_characters():
    """A package stored in "R&D" (or "50% (x)") and started with no argument of its own runs its
    batch file once and returns the batch file's exit code."""
    package = batch_package("folders")
    target = e2e.fresh_folder("target", "folders")
    signals = e2e.fresh_folder("signals", "folders")
    for folder_name in ("R&D", "50% (x)"):
        folder = e2e.fresh_folder("packages", folder_name)
        moved = os.path.join(folder, "package.exe")
        shutil.copy(package, moved)
        record = os.path.join(signals, "record.txt")
        e2e.Launch(moved, "/T:" + wine_path(target), wine_path(record)).expect_exit(
            BATCH_EXIT, folder_name)
        source, _ = recorded(record)
        if "%" not in folder_name:
            assert source == '"SFXSOURCE:%s"' % wine_path(moved), (folder_name, source)
        assert e2e.leftovers(target) == [], e2e.leftovers(target)


NSIS_SCRIPT = r"""Unicode true
Target amd64-unicode
Name "Tiny"
OutFile "tiny-setup.exe"
RequestExecutionLevel user
InstallDir "$TEMP\tiny-default"
Page directory
Page instfiles
Section
  SetOutPath "$INSTDIR"
  FileOpen $2 "$INSTDIR\installed.txt" w
  FileWrite $2 "installed"
  FileClose $2
  SetErrorLevel 23
SectionEnd
"""


def test_nsis_installer_installs_into_the_folder_given_last():
    """package.exe /S /D=FOLDER installs into exactly FOLDER, with and without a space in it (the
    folder given as one argument); the installer's own exit code comes back."""
    source = e2e.fresh_folder("src", "nsisfolder")
    with open(os.path.join(source, "setup.nsi"), "w") as out:
        out.write(NSIS_SCRIPT)
    subprocess.run(["makensis", "-V2", "setup.nsi"], cwd=source, check=True, timeout=120)
    os.remove(os.path.join(source, "setup.nsi"))
    package = os.path.join(e2e.fresh_folder("packages", "nsisfolder"), "nsis.exe")
    e2e.run_sfxpack(["create", "--out", wine_path(package), "--run", "tiny-setup.exe", "--prog",
                     "0", wine_path(source)])
    target = e2e.fresh_folder("target", "nsisfolder")
    for folder_name in ("App", "My App"):
        installed = os.path.join(e2e.fresh_folder("installed", "nsisfolder"), folder_name)
        e2e.Launch(package, "/T:" + wine_path(target), "/S",
                   "/D=" + wine_path(installed)).expect_exit(23, folder_name)
        assert open(os.path.join(installed, "installed.txt")).read() == "installed", \
            os.listdir(os.path.dirname(installed))
        assert e2e.leftovers(target) == [], e2e.leftovers(target)


TESTS = [test_batch_program_gets_each_argument_whole_and_runs_none,
         test_batch_argument_with_a_line_break_is_refused,
         test_batch_package_in_a_folder_named_with_cmd_characters,
         test_nsis_installer_installs_into_the_folder_given_last]


def main():
    return e2e.main(TESTS, __doc__.splitlines()[0], e2e.COMMON_OPTIONS + ("--fixtures",))


if __name__ == "__main__":
    sys.exit(main())
