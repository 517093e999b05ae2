#!/usr/bin/env python3
"""End-to-end tests of the extract-once cache under Wine: packages made by sfxpack.exe --cache,
started as a user starts them, filling, reusing, restoring, replacing and sweeping their folders,
interrupted while filling and started twice at once. Launches and checks come from launcher_e2e.
"""
import os
import random
import re
import shutil
import sys
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
import launcher_e2e as e2e  # noqa: E402
from add_digests import add_digests  # noqa: E402
from crc_forge import impostor  # noqa: E402

wine_path = e2e.wine_path
CACHE_PID = "C0FFEE00-1111-4222-8333-944455556666"
VERSION_FOLDER = re.compile(r"^[0-9a-f]{16}_[0-9a-f]{32}$")
# A cache folder below a Wine user's local application data: (user, version folder).
LOCAL_APP_DATA_CACHE = re.compile(
    r"^C:\\users\\([^\\]+)\\AppData\\Local\\vq_cache\\([0-9a-f]{16}_[0-9a-f]{32})$", re.IGNORECASE)


def cache_package(path, source, run, pid=CACHE_PID, cache=True):
    """A package of source made by sfxpack.exe under Wine with --cache, silent, protected."""
    command = ["create", "--stub", wine_path(os.path.join(e2e.ARGS.bin, "launcher.exe")),
               "--out", wine_path(path), "--run", run, "--prog", "0", "--pid", pid, "--encrypt"]
    command += (["--cache"] if cache else []) + [wine_path(source)]
    e2e.run_sfxpack(command, timeout=300)
    inspected = e2e.wine(os.path.join(e2e.ARGS.bin, "sfxpack.exe"), "inspect", wine_path(path),
                         "--json")
    assert ('"cache": "user"' in inspected.stdout) == cache, inspected.stdout
    return path


def wide_tree(name, data_bytes=0, note="one"):
    """widehello in a subfolder, a note, a data file of data_bytes random bytes."""
    source = e2e.fresh_folder("src", name)
    os.makedirs(os.path.join(source, "sub"))
    with open(os.path.join(e2e.ARGS.bin, "widehello.exe"), "rb") as program:
        open(os.path.join(source, "sub", "widehello.exe"), "wb").write(program.read())
    open(os.path.join(source, "note.txt"), "w").write("note %s\n" % note)
    os.makedirs(os.path.join(source, "data"))
    rng = random.Random(7)
    for index in range(4 if data_bytes else 1):
        with open(os.path.join(source, "data", "part-%d.bin" % index), "wb") as out:
            out.write(rng.randbytes(data_bytes // 4 if data_bytes else 5000))
    return source


def source_files(source):
    return sorted(os.path.relpath(os.path.join(root, name), source).replace("/", "\\")
                  for root, folders, files in os.walk(source) for name in folders + files)


def version_folders(target):
    container = os.path.join(target, "vq_cache")
    return sorted(n for n in os.listdir(container) if VERSION_FOLDER.match(n)) \
        if os.path.isdir(container) else []


def container_items(target):
    return sorted(os.listdir(os.path.join(target, "vq_cache")))


def container_state(target):
    """What a failure's message shows of the container."""
    container = os.path.join(target, "vq_cache")
    return container_items(target) if os.path.isdir(container) else "no cache container"


def snapshot(folder):
    """Every file's identity and change time: a file written, replaced or re-timed changes it."""
    return {os.path.relpath(os.path.join(root, name), folder):
            (os.stat(os.path.join(root, name)).st_ino, os.stat(os.path.join(root, name)).st_ctime_ns)
            for root, _, files in os.walk(folder) for name in files}


def same_bytes(source, folder):
    for root, _, files in os.walk(source):
        for name in files:
            relative = os.path.relpath(os.path.join(root, name), source)
            if open(os.path.join(source, relative), "rb").read() != \
                    open(os.path.join(folder, relative), "rb").read():
                return relative
    return None


def start(package, target, report, code, *more):
    """A start with /T:target; a wrong exit code is shown with what the container then holds."""
    return e2e.Launch(package, "/T:" + wine_path(target), "--report=" + wine_path(report),
                      "--exit=%d" % code, *more,
                      describe=lambda: container_state(target))


def check_run(package, target, source, code, name):
    """Runs the package, checks the exit code and that the program ran from a complete cache
    folder with its arguments; returns that folder."""
    report = os.path.join(e2e.ARGS.work, "reports", name + ".txt")
    os.makedirs(os.path.dirname(report), exist_ok=True)
    if os.path.exists(report):
        os.remove(report)
    start(package, target, report, code).expect_exit(code, name)
    got = e2e.read_wide_report(report)
    folders = version_folders(target)
    assert len(folders) == 1, (name, folders)
    folder = os.path.join(target, "vq_cache", folders[0])
    assert got["folder"] == wine_path(folder), (name, got["folder"])
    assert got["arguments"][-1] == "SFXSOURCE:" + wine_path(package), got["arguments"]
    assert got["files"] == source_files(source), (name, got["files"])
    return folder


def test_first_start_fills_later_starts_reuse_and_restore():
    """The first start fills the cache and runs the program there; the second writes nothing
    (every file keeps its inode and change time) and deletes nothing; a deleted and a truncated
    file are back, byte for byte, before the program starts."""
    source = wide_tree("reuse")
    package = cache_package(os.path.join(e2e.fresh_folder("packages", "reuse"), "reuse.exe"),
                            source, "sub\\widehello.exe")
    target = e2e.fresh_folder("target", "reuse")
    folder = check_run(package, target, source, 7, "reuse-first")
    assert same_bytes(source, folder) is None
    before = snapshot(folder)
    check_run(package, target, source, 8, "reuse-second")
    assert snapshot(folder) == before, "the second start wrote into the cache"
    os.remove(os.path.join(folder, "note.txt"))
    with open(os.path.join(folder, "data", "part-0.bin"), "r+b") as out:
        out.truncate(100)
    check_run(package, target, source, 9, "reuse-restored")
    assert same_bytes(source, folder) is None, same_bytes(source, folder)
    # Nothing of the run but the cache folder and its locks lies in the container.
    assert [n for n in container_items(target) if ".tmp" in n or ".del" in n] == []


def start_waiting_program(name, package_name, pid=CACHE_PID):
    """A cache package of waitforrelease started with a /T: of its own; returns its folders
    (packages, target, signals), the launch, the signal paths and the old folder's name once the
    program runs."""
    folder = e2e.fresh_folder("packages", name)
    target = e2e.fresh_folder("target", name)
    signals = e2e.fresh_folder("signals", name)
    source = e2e.program_tree(name + "-old", "waitforrelease.exe")
    old = cache_package(os.path.join(folder, package_name), source, "sub\\waitforrelease.exe",
                        pid=pid)
    paths = {key: os.path.join(signals, key) for key in ("started", "release")}
    running = e2e.Launch(old, "/T:" + wine_path(target),
                         *("--%s=%s" % (key, wine_path(path)) for key, path in paths.items()))
    try:
        e2e.wait_until("the old program to start", lambda: os.path.exists(paths["started"]),
                       timeout=e2e.RUN_TIMEOUT)
    except AssertionError:
        running.kill()
        raise
    [old_folder] = version_folders(target)
    return folder, target, signals, running, paths, old_folder


def test_changed_package_gets_a_new_folder_and_the_old_goes_once_unused():
    """The same file name and pid with one entry changed: a new folder; the old one stays while a
    start of the old package still runs from it, and goes with the first start after that."""
    folder, target, signals, running, paths, old_folder = start_waiting_program("versions",
                                                                                "old.exe")
    try:
        source = wide_tree("versions-new", note="two")
        package_path = os.path.join(folder, "package.exe")
        cache_package(package_path, wide_tree("versions-first"), "sub\\widehello.exe")
        report = os.path.join(signals, "first.txt")
        start(package_path, target, report, 3).expect_exit(3)
        first = [n for n in version_folders(target) if n != old_folder]
        # Remade under the same name with one entry changed.
        cache_package(package_path + ".new", source, "sub\\widehello.exe")
        os.replace(package_path + ".new", package_path)
        start(package_path, target, report, 4).expect_exit(4)
        now = version_folders(target)
        assert old_folder in now and first[0] not in now and len(now) == 2, (old_folder, first,
                                                                            now)
        open(paths["release"], "w").close()
        running.expect_exit(0)
    finally:
        open(paths["release"], "w").close()
        running.kill()
    time.sleep(0.5)
    newest = check_run(package_path, target, source, 5, "versions-after")
    assert os.path.basename(newest) != old_folder
    assert [n for n in container_items(target) if not n.startswith(os.path.basename(newest))] \
        == [], container_items(target)


def test_launcher_ended_while_its_program_runs_leaves_the_folder_to_the_program():
    """The launcher of an old content is ended from outside (as Task Manager does) while its
    program runs from the cache: a start of the new content leaves the old folder whole (the
    program holds the folder's use lock, and its running image keeps the folder from being
    renamed away); once the program has ended, a start sweeps it."""
    pid = "C0FFEE00-EEEE-4DDD-8CCC-9BBBAAA99988"
    folder, target, signals, running, paths, old_folder = start_waiting_program("ended",
                                                                                "ended.exe", pid)
    try:
        result = e2e.wine("taskkill", "/f", "/im", "ended.exe", timeout=60)
        assert result.returncode == 0, result.stdout + result.stderr
        running.wait()
        source = wide_tree("ended-new")
        new = cache_package(os.path.join(folder, "new.exe"), source, "sub\\widehello.exe", pid=pid)
        report = os.path.join(signals, "new.txt")
        start(new, target, report, 4).expect_exit(4)
        assert old_folder in version_folders(target), version_folders(target)
        assert sorted(os.listdir(os.path.join(target, "vq_cache", old_folder, "sub"))) == \
            ["waitforrelease.exe"]
    finally:
        open(paths["release"], "w").close()
        running.kill()

    def old_folder_swept():
        start(new, target, report, 5).expect_exit(5)
        return old_folder not in version_folders(target)
    e2e.wait_until("the old folder to go once its program ended", old_folder_swept,
                   timeout=e2e.RUN_TIMEOUT)


def large_package():
    """A package that takes a while to fill (four 30 MB entries of random bytes)."""
    source = wide_tree("large", data_bytes=120 * 1000 * 1000)
    package = cache_package(os.path.join(e2e.fresh_folder("packages", "large"), "large.exe"),
                            source, "sub\\widehello.exe")
    return source, package


def test_start_killed_while_filling_then_starts_at_once():
    """A start ended from outside while it fills leaves no folder a later start takes for complete:
    the next start runs the program with every file. Then, with a fresh base, two starts at once
    both run their program with the complete folder, filled once."""
    source, package = large_package()
    target = e2e.fresh_folder("target", "killed")
    container = os.path.join(target, "vq_cache")
    report = os.path.join(target, "report.txt")
    launch = start(package, target, report, 6)
    try:
        e2e.wait_until("the fill to begin", lambda: os.path.isdir(container) and any(
            ".tmp" in n and os.listdir(os.path.join(container, n))
            for n in os.listdir(container)), timeout=e2e.RUN_TIMEOUT, interval=0.02)
    finally:
        # Killed at once, as Task Manager ends a process: nothing of the launcher runs on.
        launch.kill()
    assert version_folders(target) == [], "an interrupted fill left a folder in place"
    assert not os.path.exists(report)
    folder = check_run(package, target, source, 6, "killed-next")
    assert same_bytes(source, folder) is None
    assert [n for n in container_items(target) if ".tmp" in n] == [], container_items(target)

    target = e2e.fresh_folder("target", "together")
    reports = [os.path.join(target, "report-%d.txt" % i) for i in range(2)]
    # A copy under another name: the same content, so the same folder (and a log of its own).
    copy = os.path.join(os.path.dirname(package), "copy of large.exe")
    shutil.copy(package, copy)
    launches = [start(path, target, reports[i], 20 + i) for i, path in enumerate((package, copy))]
    try:
        codes = [launch.wait(timeout=240) for launch in launches]
    finally:
        for launch in launches:
            launch.kill()
    assert codes == [20, 21], codes
    [name] = version_folders(target)
    for report in reports:
        got = e2e.read_wide_report(report)
        assert got["folder"] == wine_path(os.path.join(target, "vq_cache", name)), got["folder"]
        assert got["files"] == source_files(source), got["files"]
    assert [n for n in container_items(target) if ".tmp" in n] == [], container_items(target)


def test_exit_codes_of_cache_runs():
    """A damaged entry ends the first start with 1392 and leaves no folder; a complete cache whose
    damaged package must restore a file ends with 1392 too, before the program; a package
    without the cache is today's run, leaving nothing."""
    folder = e2e.fresh_folder("packages", "codes")
    source = wide_tree("codes")
    good = cache_package(os.path.join(folder, "good.exe"), source, "sub\\widehello.exe")
    data = open(good, "rb").read()
    marker = data.index(e2e.MARKER, e2e.SEARCH_START)
    head_length = marker + 10 + int.from_bytes(data[marker + 6:marker + 10], "little")
    damaged = os.path.join(folder, "damaged.exe")
    open(damaged, "wb").write(data[:head_length] +
                              e2e.damaged_copy(data[head_length:], "data/part-0.bin"))
    target = e2e.fresh_folder("target", "codes")
    report = os.path.join(target, "report.txt")
    start(damaged, target, report, 5).expect_exit(e2e.EXIT_FILE_CORRUPT)
    assert version_folders(target) == [] and not os.path.exists(report)
    assert [n for n in container_items(target) if ".tmp" in n] == [], container_items(target)
    # The damaged copy has the same central directory: it shares the good one's folder.
    cache = check_run(good, target, source, 5, "codes-good")
    check_run(damaged, target, source, 6, "codes-complete")
    os.remove(os.path.join(cache, "data", "part-0.bin"))
    start(damaged, target, report, 5).expect_exit(e2e.EXIT_FILE_CORRUPT)
    assert not os.path.exists(report)
    plain = cache_package(os.path.join(folder, "plain.exe"), source, "sub\\widehello.exe",
                          cache=False)
    target = e2e.fresh_folder("target", "nocache")
    start(plain, target, report, 4).expect_exit(4)
    assert os.listdir(target) == [], os.listdir(target)


def test_without_target_the_cache_lies_in_the_users_local_app_data():
    """Started without /T:, the cache folder is made below the user's %LOCALAPPDATA% (in the
    prefix's drive C), the program runs there, and a second start reuses it."""
    source = wide_tree("appdata")
    package = cache_package(os.path.join(e2e.fresh_folder("packages", "appdata"), "appdata.exe"),
                            source, "sub\\widehello.exe",
                            pid="C0FFEE00-AAAA-4BBB-8CCC-9DDDEEEFFF00")
    report = os.path.join(e2e.fresh_folder("reports", "appdata"), "report.txt")
    folders = []
    for code in (3, 4):
        e2e.Launch(package, "--report=" + wine_path(report), "--exit=%d" % code).expect_exit(code)
        got = e2e.read_wide_report(report)
        match = LOCAL_APP_DATA_CACHE.match(got["folder"])
        assert match, got["folder"]
        assert got["files"] == source_files(source), got["files"]
        folders.append(got["folder"])
    assert folders[0] == folders[1], folders
    user, version = match.groups()
    local = os.path.join(e2e.ARGS.prefix, "drive_c", "users", user, "AppData", "Local")
    assert os.path.isdir(os.path.join(local, "vq_cache", version)), os.listdir(local)
    shutil.rmtree(os.path.join(local, "vq_cache"))


def hand_made_cache_package(path, entries, pid=None, run="sub\\widehello.exe"):
    """A cache package assembled by hand around an archive Python's zipfile made of entries
    (name, bytes, DOS time as a tuple), stored, with every file's digest added as sfxpack does;
    without a pid element when pid is None (as an earlier sfxpack wrote it)."""
    plain, digested = path + ".plain.zip", path + ".zip"
    with zipfile.ZipFile(plain, "w", zipfile.ZIP_STORED) as archive:
        for name, content, when in entries:
            archive.writestr(zipfile.ZipInfo(name, date_time=when), content)
    add_digests(plain, digested)
    block = e2e.config_block(run=run, prog=0, pid=pid).replace(
        b"</VQ_ZCD>", b"<Cache>user</Cache>\r\n</VQ_ZCD>")
    return e2e.assemble(path, block, open(digested, "rb").read())


WHEN = (2021, 5, 6, 7, 8, 10)


def widehello_entry():
    return ("sub/widehello.exe", open(os.path.join(e2e.ARGS.bin, "widehello.exe"), "rb").read(),
            WHEN)


def report_of(package, target, code, name, *more):
    """Starts the package with /T:target, checks its exit code and returns widehello's report."""
    report = os.path.join(e2e.ARGS.work, "reports", name + ".txt")
    os.makedirs(os.path.dirname(report), exist_ok=True)
    if os.path.exists(report):
        os.remove(report)
    start(package, target, report, code, *more).expect_exit(code, name)
    return e2e.read_wide_report(report)


def ran_without_the_cache(got, target):
    return got["folder"].startswith(wine_path(os.path.join(target, "vq_ext_temp_")))


def test_forged_package_never_fills_the_genuine_ones_folder():
    """A forger's package with the genuine one's pid, names, sizes, times and CRCs (its note's
    last four bytes chosen for the CRC) but other bytes, started first: the genuine package then
    runs its own bytes, from a folder of its own, on every start."""
    genuine_note = b"the genuine note, as its vendor signed it\r\n" * 20
    folder = e2e.fresh_folder("packages", "forged")
    packages = {}
    for kind, note in (("forged", impostor(genuine_note)), ("genuine", genuine_note)):
        packages[kind] = hand_made_cache_package(
            os.path.join(folder, kind + ".exe"),
            [widehello_entry(), ("note.txt", note, WHEN)], pid=CACHE_PID)
    target = e2e.fresh_folder("target", "forged")
    report_of(packages["forged"], target, 3, "forged-first")
    for code in (4, 5):
        got = report_of(packages["genuine"], target, code, "genuine-%d" % code)
        note = os.path.join(target, got["folder"][len(wine_path(target)) + 1:], "note.txt")
        note = note.replace("\\", "/")
        assert open(note, "rb").read() == genuine_note, "the genuine package ran forged bytes"
    # The forger's folder, another content of the same pid, went with the genuine one's sweep.
    assert [wine_path(os.path.join(target, "vq_cache", n)) for n in version_folders(target)] == \
        [got["folder"]], (version_folders(target), got["folder"])


def test_names_differing_only_in_case_start_on_every_start():
    """"Ä.txt" and "ä.txt" in one cache package: every start runs the program (the later entry's
    bytes under the first one's name), none ends with 2."""
    package = hand_made_cache_package(
        os.path.join(e2e.fresh_folder("packages", "twins"), "twins.exe"),
        [widehello_entry(), ("\u00c4.txt", b"upper, first\r\n", WHEN),
         ("\u00e4.txt", b"lower, the later one\r\n", WHEN)], pid=CACHE_PID)
    target = e2e.fresh_folder("target", "twins")
    for code in (3, 4, 5):
        got = report_of(package, target, code, "twins-%d" % code)
        assert not ran_without_the_cache(got, target), got["folder"]
    [name] = version_folders(target)
    [twin] = [n for n in os.listdir(os.path.join(target, "vq_cache", name)) if n.endswith(".txt")]
    assert open(os.path.join(target, "vq_cache", name, twin), "rb").read() == \
        b"lower, the later one\r\n"


def test_packages_without_an_id_keep_each_others_folders():
    """Two cache packages without a pid (as an earlier sfxpack made them), started A, B, A: each
    runs from its own folder and A's is used again, not extracted anew."""
    folder = e2e.fresh_folder("packages", "no-id")
    first = hand_made_cache_package(os.path.join(folder, "a.exe"),
                                    [widehello_entry(), ("a.txt", b"a\r\n", WHEN)])
    second = hand_made_cache_package(os.path.join(folder, "b.exe"),
                                     [widehello_entry(), ("b.txt", b"b\r\n", WHEN)])
    target = e2e.fresh_folder("target", "no-id")
    report_of(first, target, 3, "no-id-a")
    [a_folder] = version_folders(target)
    before = snapshot(os.path.join(target, "vq_cache", a_folder))
    report_of(second, target, 4, "no-id-b")
    got = report_of(first, target, 5, "no-id-a-again")
    assert got["folder"] == wine_path(os.path.join(target, "vq_cache", a_folder)), got["folder"]
    assert snapshot(os.path.join(target, "vq_cache", a_folder)) == before
    assert len(version_folders(target)) == 2, version_folders(target)


def test_a_lock_or_container_that_cannot_be_had_runs_without_the_cache():
    """A folder in the place of the use lock, and files planted as vq_cache and vq_cache~1 to ~9:
    a silent start runs its program from an ordinary extraction folder (removed afterwards) and
    never hangs."""
    source = wide_tree("unusable")
    package = cache_package(os.path.join(e2e.fresh_folder("packages", "unusable"), "u.exe"),
                            source, "sub\\widehello.exe")
    target = e2e.fresh_folder("target", "lock-folder")
    check_run(package, target, source, 3, "lock-folder-fill")
    [name] = version_folders(target)
    use_lock = os.path.join(target, "vq_cache", name + ".use")
    os.remove(use_lock)
    os.mkdir(use_lock)
    got = report_of(package, target, 4, "lock-folder")
    assert ran_without_the_cache(got, target), got["folder"]
    assert got["files"] == source_files(source), got["files"]
    assert [n for n in os.listdir(target) if n.startswith("vq_ext_temp_")] == [], \
        os.listdir(target)

    target = e2e.fresh_folder("target", "planted")
    for suffix in [""] + ["~%d" % n for n in range(1, 10)]:
        open(os.path.join(target, "vq_cache" + suffix), "w").write("planted")
    got = report_of(package, target, 5, "planted")
    assert ran_without_the_cache(got, target), got["folder"]
    assert got["files"] == source_files(source), got["files"]


TESTS = [test_first_start_fills_later_starts_reuse_and_restore,
         test_forged_package_never_fills_the_genuine_ones_folder,
         test_names_differing_only_in_case_start_on_every_start,
         test_packages_without_an_id_keep_each_others_folders,
         test_a_lock_or_container_that_cannot_be_had_runs_without_the_cache,
         test_changed_package_gets_a_new_folder_and_the_old_goes_once_unused,
         test_launcher_ended_while_its_program_runs_leaves_the_folder_to_the_program,
         test_start_killed_while_filling_then_starts_at_once,
         test_exit_codes_of_cache_runs,
         test_without_target_the_cache_lies_in_the_users_local_app_data]


def main():
    return e2e.main(TESTS, __doc__.splitlines()[0], e2e.COMMON_OPTIONS + ("--fixtures",))


if __name__ == "__main__":
    sys.exit(main())
