#!/usr/bin/env python3
"""End-to-end tests of the extraction folder's life under Wine: programs that hand off to a child
(Wait all), launchers ended from outside and the folders they leave, the session's end, and the
program's folder as the program alone sees and uses it. Packages, launches and checks come from
launcher_e2e.
"""
import os
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import launcher_e2e as e2e  # noqa: E402

# The name of the lock that earlier releases kept inside the folder: now an ordinary name.
EARLIER_LOCK_NAME = "~vqrun.lck"


def lock_beside(folder):
    return folder + ".lck"


wine_path = e2e.wine_path


def handoff_package(name, wait_all):
    """handoff.exe packed by sfxpack.exe, silent, with or without --wait-all."""
    source = e2e.program_tree(name, "handoff.exe")
    package = os.path.join(e2e.fresh_folder("packages", name), name + ".exe")
    command = ["create", "--stub", wine_path(os.path.join(e2e.ARGS.bin, "launcher.exe")),
               "--out", wine_path(package), "--run", "sub\\handoff.exe", "--prog", "0"]
    command += (["--wait-all"] if wait_all else []) + [wine_path(source)]
    e2e.run_sfxpack(command)
    inspected = e2e.wine(os.path.join(e2e.ARGS.bin, "sfxpack.exe"), "inspect", wine_path(package),
                         "--json")
    assert ('"wait": "all"' in inspected.stdout) == wait_all, inspected.stdout
    return package


def start_handoff(package, name):
    target = e2e.fresh_folder("target", name)
    signals = e2e.fresh_folder("signals", name)
    paths = {key: os.path.join(signals, key) for key in ("started", "release", "done")}
    launch = e2e.Launch(package, "/T:" + wine_path(target),
                        *("--%s=%s" % (key, wine_path(path)) for key, path in paths.items()),
                        "--exit=7")
    e2e.wait_until("the child to start", lambda: os.path.exists(paths["started"]),
                   timeout=e2e.RUN_TIMEOUT)
    return launch, target, paths


def release(paths):
    open(paths["release"], "w").close()


def test_wait_all_waits_for_the_handed_off_child():
    """The program starts a child and exits at once with 7; the child holds a file in the folder
    until released. With Wait all the launcher is still there while the child runs, ends after it
    with the program's own 7, and leaves nothing."""
    package = handoff_package("waitall", wait_all=True)
    launch, target, paths = start_handoff(package, "waitall")
    try:
        assert launch.running(), "the launcher did not wait for the child"
        assert not os.path.exists(paths["done"])
        release(paths)
        code = launch.wait()
    finally:
        launch.kill()
    assert code == 7, code
    assert os.path.exists(paths["done"]), "the launcher ended before the child"
    assert e2e.leftovers(target) == [], e2e.leftovers(target)


def test_without_wait_the_run_ends_with_the_program_and_a_later_run_removes_the_rest():
    """Without Wait the launcher ends with the program (7) while the child still holds its file:
    the file stays behind as before, with the lock beside the folder so that the next run on the
    base folder removes the rest once the child has gone."""
    package = handoff_package("waitone", wait_all=False)
    launch, target, paths = start_handoff(package, "waitone")
    try:
        code = launch.wait()
        assert code == 7, code
        assert not os.path.exists(paths["done"]), "the child ended before it was released"
        left = e2e.leftovers(target)
        assert len(left) == 2 and "child-held.txt" in left[0], left
        assert left[1] == "vq_ext_temp_0.lck", left
    finally:
        release(paths)
        launch.kill()
    e2e.wait_until("the child to end", lambda: os.path.exists(paths["done"]))
    time.sleep(0.5)  # the child's process ends just after it writes its last word
    later = e2e.silent_hello_package("after-handoff")
    e2e.Launch(later, "/S", "/T:" + wine_path(target), "--exit=3").expect_exit(3)
    assert e2e.leftovers(target) == [], e2e.leftovers(target)


def waiting_package(name, title=None, prog=0):
    source = e2e.program_tree(name, "waitforrelease.exe")
    return e2e.sfxpack(os.path.join(e2e.fresh_folder("packages", name), name + ".exe"), source,
                       run="sub\\waitforrelease.exe", title=title, prog=prog)


def start_waiting(package, target, name, *switches):
    signals = e2e.fresh_folder("signals", name)
    paths = {key: os.path.join(signals, key) for key in ("started", "release")}
    launch = e2e.Launch(package, *switches, "/T:" + wine_path(target),
                        *("--%s=%s" % (key, wine_path(path)) for key, path in paths.items()))
    e2e.wait_until(name + " to start", lambda: os.path.exists(paths["started"]),
                   timeout=e2e.RUN_TIMEOUT)
    return launch, paths


def end_launcher(image_name):
    """Ends the launcher the way Task Manager does (TerminateProcess); its program runs on."""
    result = e2e.wine("taskkill", "/f", "/im", image_name, timeout=60)
    assert result.returncode == 0, result.stdout + result.stderr


def extraction_folders(target):
    return sorted(name for name in os.listdir(target)
                  if name.startswith("vq_ext_temp_") and os.path.isdir(os.path.join(target, name)))


def test_run_ended_from_outside_leaves_a_folder_the_next_run_removes():
    """A live run and a run whose launcher is ended while its program runs share a base folder,
    beside a foreign vq_ext_temp folder without a lock. The next run removes the ended run's
    folder only: the live run's folder and the foreign one stay."""
    target = e2e.fresh_folder("target", "interrupted")
    foreign = os.path.join(target, "vq_ext_temp_7")
    os.makedirs(foreign)
    open(os.path.join(foreign, "foreign.txt"), "w").close()
    live, live_paths = start_waiting(waiting_package("liverun"), target, "liverun", "/S")
    doomed, doomed_paths = start_waiting(waiting_package("doomedrun"), target, "doomedrun", "/S")
    try:
        assert extraction_folders(target) == ["vq_ext_temp_0", "vq_ext_temp_1", "vq_ext_temp_7"]
        end_launcher("doomedrun.exe")
        e2e.wait_until("the ended launcher to go", lambda: not doomed.running())
        assert live.running()
        release(doomed_paths)
        time.sleep(1)  # its program ends on its own now, with nothing waiting for it
        assert os.path.exists(lock_beside(os.path.join(target, "vq_ext_temp_1")))

        later = e2e.silent_hello_package("after-interrupted")
        e2e.Launch(later, "/S", "/T:" + wine_path(target), "--exit=4").expect_exit(4)
        assert extraction_folders(target) == ["vq_ext_temp_0", "vq_ext_temp_7"], \
            extraction_folders(target)
        assert os.path.exists(os.path.join(target, "vq_ext_temp_0", "sub", "waitforrelease.exe"))
        assert os.listdir(foreign) == ["foreign.txt"]
        release(live_paths)
        live.expect_exit(0)
    finally:
        release(live_paths)
        release(doomed_paths)
        live.kill()
        doomed.kill()
    assert e2e.leftovers(target) == ["vq_ext_temp_7 holding ['vq_ext_temp_7/foreign.txt']"], \
        e2e.leftovers(target)


def test_end_of_session_leaves_a_running_programs_files_to_the_next_run():
    """The popup (hidden while the program runs) gets WM_QUERYENDSESSION and WM_ENDSESSION from a
    helper and answers yes; the program still runs, so none of its files is deleted: the folder
    keeps its lock beside it, let go of. The system then ends the launcher; the next run removes the
    folder once the program has ended."""
    caption = "Session end check"
    target = e2e.fresh_folder("target", "sessionend")
    launch, paths = start_waiting(waiting_package("sessionend", title=caption, prog=1), target,
                                  "sessionend")
    try:
        answer = e2e.wine(os.path.join(e2e.ARGS.bin, "endsession.exe"), caption, timeout=60)
        assert answer.returncode == 0, "no popup found: " + answer.stdout + answer.stderr
        assert "query answer: 1" in answer.stdout, answer.stdout
        folder = os.path.join(target, "vq_ext_temp_0")
        left = sorted(os.listdir(folder))
        assert left == ["readme.txt", "sub"], left
        assert os.listdir(os.path.join(folder, "sub")) == ["waitforrelease.exe"]
        assert os.path.exists(lock_beside(folder))
        end_launcher("sessionend.exe")
        e2e.wait_until("the launcher to go", lambda: not launch.running())
    finally:
        release(paths)
        launch.kill()
    time.sleep(1)  # the released program ends on its own
    later = e2e.silent_hello_package("after-sessionend")
    e2e.Launch(later, "/S", "/T:" + wine_path(target), "--exit=5").expect_exit(5)
    assert e2e.leftovers(target) == [], e2e.leftovers(target)


def test_session_end_that_ends_no_session_changes_nothing():
    """The Restart Manager closing applications (ENDSESSION_CLOSEAPP) and a log-off called off
    (WM_ENDSESSION with wParam FALSE) end no session: the program keeps every file, the launcher
    waits on and ends with the program's code, without "Extraction Cancelled", leaving nothing."""
    for mode in ("closeapp", "cancelled"):
        caption = "Session goes on " + mode
        name = "sessiongoeson-" + mode
        target = e2e.fresh_folder("target", name)
        launch, paths = start_waiting(waiting_package(name, title=caption, prog=1), target, name)
        try:
            answer = e2e.wine(os.path.join(e2e.ARGS.bin, "endsession.exe"), caption, mode,
                              timeout=60)
            assert answer.returncode == 0, (mode, answer.stdout + answer.stderr)
            folder = os.path.join(target, "vq_ext_temp_0")
            assert sorted(os.listdir(folder)) == ["readme.txt", "sub"], \
                (mode, os.listdir(folder))
            assert launch.running(), mode
            release(paths)
            boxes = e2e.answer_boxes(launch, ["Status"], 1, timeout=15)
            assert boxes == [], (mode, boxes)
            launch.expect_exit(0, mode)
        finally:
            release(paths)
            launch.kill()
        assert e2e.leftovers(target) == [], (mode, e2e.leftovers(target))


def test_entry_named_like_the_earlier_lock_file_is_the_programs():
    """An archive entry named like the lock earlier releases kept in the folder, in any case, is
    extracted as any other: the program runs (9) and nothing is left."""
    folder = e2e.fresh_folder("packages", "lockentry")
    for name in (EARLIER_LOCK_NAME, "~VQRUN.LCK", "./" + EARLIER_LOCK_NAME):
        archive_path = os.path.join(folder, "archive.zip")
        with zipfile.ZipFile(archive_path, "w") as archive:
            archive.writestr("run.cmd", "if exist %s exit 9\r\nexit 8\r\n" % name.lstrip("./"))
            archive.writestr(name, "not a lock")
        package = e2e.assemble(os.path.join(folder, "lockentry.exe"),
                               e2e.config_block(run="run.cmd", prog="0"),
                               open(archive_path, "rb").read())
        target = e2e.fresh_folder("target", "lockentry")
        code = e2e.Launch(package, "/S", "/T:" + wine_path(target)).wait(timeout=60)
        assert code == 9, (name, code)
        assert e2e.leftovers(target) == [], (name, e2e.leftovers(target))


def own_folder_package(name):
    """ownfolder.exe in sub\\ with data beside it, one file of it named like the earlier lock
    (a folder an earlier run left, packed again), made by sfxpack.exe, silent."""
    source = e2e.program_tree(name, "ownfolder.exe")
    os.makedirs(os.path.join(source, "data", "deeper"))
    for entry in (EARLIER_LOCK_NAME, os.path.join("data", "a.bin"),
                  os.path.join("data", "deeper", "b.txt")):
        with open(os.path.join(source, entry), "wb") as out:
            out.write(os.urandom(70000))
    package = e2e.sfxpack(os.path.join(e2e.fresh_folder("packages", name), name + ".exe"), source,
                          run="sub\\ownfolder.exe", prog=0)
    entries = sorted(os.path.relpath(os.path.join(root, entry), source).replace("/", "\\")
                     for root, folders, files in os.walk(source) for entry in folders + files)
    return package, entries


def read_own_folder_report(path):
    lines = open(path, encoding="utf-8").read().splitlines()
    listed = sorted(line[len("file: "):] for line in lines if line.startswith("file: "))
    return listed, [line for line in lines if not line.startswith("file: ")]


def test_program_lists_reads_moves_and_deletes_its_own_files():
    """The program finds exactly its package's entries in its folder, reads every one with
    read-only sharing, moves and deletes them all but its own image: everything succeeds, the
    launcher ends with the program's 0, and nothing is left."""
    package, entries = own_folder_package("ownfolder")
    target = e2e.fresh_folder("target", "ownfolder")
    report = os.path.join(e2e.fresh_folder("signals", "ownfolder"), "report.txt")
    code = e2e.Launch(package, "/S", "/T:" + wine_path(target), "--report=" + wine_path(report),
                      "--delete").wait()
    listed, failures = read_own_folder_report(report)
    assert listed == entries, (listed, entries)
    assert failures == [], failures
    assert code == 0, code
    assert e2e.leftovers(target) == [], e2e.leftovers(target)


def test_launcher_ended_while_its_program_runs_leaves_the_folder_whole():
    """The launcher is ended while its program runs; another run on the same base folder does
    not touch the program's folder: the program, released, still reads every file it started
    with. Once it has ended, a later run removes the folder and its lock."""
    package, entries = own_folder_package("ownfolder-ended")
    target = e2e.fresh_folder("target", "ownfolder-ended")
    signals = e2e.fresh_folder("signals", "ownfolder-ended")
    paths = {key: os.path.join(signals, key) for key in ("started", "release", "report")}
    launch = e2e.Launch(package, "/S", "/T:" + wine_path(target),
                        *("--%s=%s" % (key, wine_path(path)) for key, path in paths.items()))
    try:
        e2e.wait_until("the program to start", lambda: os.path.exists(paths["started"]),
                       timeout=e2e.RUN_TIMEOUT)
        end_launcher("ownfolder-ended.exe")
        e2e.wait_until("the ended launcher to go", lambda: not launch.running())
        between = e2e.silent_hello_package("during-ownfolder")
        e2e.Launch(between, "/S", "/T:" + wine_path(target), "--exit=4").expect_exit(4)
        folder = os.path.join(target, "vq_ext_temp_0")
        assert os.path.exists(lock_beside(folder))
        release(paths)
        e2e.wait_until("the program's report", lambda: os.path.exists(paths["report"]))
    finally:
        release(paths)
        launch.kill()
    listed, failures = read_own_folder_report(paths["report"])
    assert listed == entries, (listed, entries)
    assert failures == [], failures
    time.sleep(1)  # the program's process ends just after it writes its report
    later = e2e.silent_hello_package("after-ownfolder")
    e2e.Launch(later, "/S", "/T:" + wine_path(target), "--exit=5").expect_exit(5)
    assert e2e.leftovers(target) == [], e2e.leftovers(target)


TESTS = [test_wait_all_waits_for_the_handed_off_child,
         test_without_wait_the_run_ends_with_the_program_and_a_later_run_removes_the_rest,
         test_run_ended_from_outside_leaves_a_folder_the_next_run_removes,
         test_end_of_session_leaves_a_running_programs_files_to_the_next_run,
         test_session_end_that_ends_no_session_changes_nothing,
         test_entry_named_like_the_earlier_lock_file_is_the_programs,
         test_program_lists_reads_moves_and_deletes_its_own_files,
         test_launcher_ended_while_its_program_runs_leaves_the_folder_whole]


def main():
    return e2e.main(TESTS, __doc__.splitlines()[0],
                    e2e.COMMON_OPTIONS + ("--fixtures",))


if __name__ == "__main__":
    sys.exit(main())
