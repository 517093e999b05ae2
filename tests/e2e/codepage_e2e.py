#!/usr/bin/env python3
"""End-to-end tests of launcher.exe under Wine with the double-byte code page 932 (LANG
ja_JP.UTF-8, a prefix of its own): sfxpack packages with CJK Title and Run (their blocks declare
UTF-8), an old-style package whose block has no prolog and holds Shift-JIS bytes, with Shift-JIS
entry names of system 0 (trail bytes 0x5C among them) beside UTF-8-flagged ones, CJK arguments
and /T:, and the popup's caption. Packages, launches and checks come from launcher_e2e.
"""
import os
import shutil
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import launcher_e2e as e2e  # noqa: E402

LANG = "ja_JP.UTF-8"
CODE_PAGES = "932 932"  # ANSI and OEM, as the packed program sees them
# The last UTF-8 byte of 設定 (0x9A) is a lead byte in 932; 表, ソ and 能 end in 0x5C in Shift-JIS.
SETTING_TITLE = "データ 設定"
CJK_ARGUMENTS = ["引数 設定", "表\\ソ", "末尾 能\\", "ソ\"表"]

wine_path = e2e.wine_path


def cjk_tree(name):
    """widehello as 設定\\表ソ.exe, with data files named in Japanese beside it."""
    source = e2e.fresh_folder("src", name)
    program = os.path.join("設定", "表ソ.exe")
    os.makedirs(os.path.join(source, "設定"))
    shutil.copy(os.path.join(e2e.ARGS.bin, "widehello.exe"), os.path.join(source, program))
    entries = [os.path.join("データ", "予.txt"), os.path.join("表", "ソ.txt"), "設定 能.txt"]
    for entry in entries:
        os.makedirs(os.path.dirname(os.path.join(source, entry)), exist_ok=True)
        open(os.path.join(source, entry), "w", encoding="utf-8").write(entry)
    return source, program.replace("/", "\\"), [e.replace("/", "\\") for e in entries]


def run_widehello(package, target, exit_code, created):
    """Runs the package with /T: and CJK arguments; returns the report and the arguments."""
    report = os.path.join(target, "報告.txt")
    arguments = ["/T:" + wine_path(target), "--report=" + wine_path(report),
                 "--exit=%d" % exit_code, "--create=" + created] + CJK_ARGUMENTS
    code = e2e.Launch(package, *arguments).wait()
    assert code == exit_code, code
    got = e2e.read_wide_report(report)
    assert got["code_pages"] == CODE_PAGES, got["code_pages"]
    assert got["arguments"] == arguments + ["SFXSOURCE:" + wine_path(package)], got["arguments"]
    assert got["folder"] == wine_path(target) + "\\vq_ext_temp_0", got["folder"]
    return got


def test_sfxpack_package_with_cjk_title_and_run():
    """sfxpack.exe (under 932 itself) packs a CJK tree with a CJK Title and Run into a package
    saved under a CJK name; run with /T: 目標 設定 and CJK arguments, the program gets them
    exactly, finds every entry, its exit code is the launcher's and nothing is left."""
    source, program, entries = cjk_tree("cjk")
    package = e2e.sfxpack(os.path.join(e2e.fresh_folder("packages", "パッケージ 表"), "設定.exe"),
                          source, run=program, title=SETTING_TITLE, prog=0)
    target = e2e.fresh_folder("target", "目標 設定")
    created = "作成-表ソ.txt"
    got = run_widehello(package, target, 9, created)
    assert got["files"] == e2e.expected_listing(program, entries, created), got["files"]
    assert e2e.leftovers(target) == [], e2e.leftovers(target)


def shift_jis_block(run, title, prog):
    """An old-style block: no prolog, Title and Run in Shift-JIS bytes."""
    text = "<VQ_ZCD>\r\n<Message></Message>\r\n<Title>%s</Title>\r\n<Run>%s</Run>\r\n" \
           "<Prog>%d</Prog>\r\n</VQ_ZCD>\r\n" % (title, run, prog)
    return text.encode("cp932")


def shift_jis_archive(path, program_name, program_bytes, sjis_names, utf8_names):
    """An archive made by Python's zipfile: the program and sjis_names stored as Shift-JIS bytes
    without the UTF-8 flag and with system 0 (ASCII placeholders patched to those bytes), the
    utf8_names with the flag that zipfile sets for them."""
    placeholders = []
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for index, (name, data) in enumerate([(program_name, program_bytes)] +
                                             [(n, n.encode("utf-8")) for n in sjis_names]):
            stored = name.encode("cp932")
            placeholder = ("P%d" % index).encode("ascii").ljust(len(stored), b"x")
            info = zipfile.ZipInfo(placeholder.decode("ascii"))
            info.create_system = 0
            archive.writestr(info, data)
            placeholders.append((placeholder, stored))
        for name in utf8_names:
            archive.writestr(zipfile.ZipInfo(name), name.encode("utf-8"))
    data = e2e.patched_names(open(path, "rb").read(), placeholders)
    with zipfile.ZipFile(e2e.io_bytes(data)) as check:
        kinds = {i.orig_filename: (i.flag_bits & 0x800, i.create_system) for i in check.infolist()}
    assert sorted(kinds.values()) == sorted([(0, 0)] * len(placeholders) +
                                            [(0x800, 3)] * len(utf8_names)), kinds
    # zipfile reads names without the flag in code page 437.
    assert all(stored.decode("cp437") in kinds for _, stored in placeholders), kinds
    return data


def test_old_style_package_with_shift_jis_block_and_names():
    """A block without a prolog holding Shift-JIS Title and Run (表\\ソ.exe: both trail bytes
    0x5C), an archive whose program and data are named in Shift-JIS (system 0, read in the OEM
    code page) beside UTF-8-flagged names: every name is one name, the program starts with the
    CJK arguments, its exit code is the launcher's and nothing is left."""
    folder = e2e.fresh_folder("packages", "shift-jis")
    sjis_names = ["予定/能力.txt", "ソース表.txt", "表/表.txt"]
    utf8_names = ["設定/データ.txt", "表示/ソ.txt"]
    program = "表/ソ.exe"
    data = shift_jis_archive(os.path.join(folder, "archive.zip"), program,
                             open(os.path.join(e2e.ARGS.bin, "widehello.exe"), "rb").read(),
                             sjis_names, utf8_names)
    package = e2e.assemble(os.path.join(folder, "表ソ.exe"),
                           shift_jis_block("表\\ソ.exe", "設定 表", 0), data)
    target = e2e.fresh_folder("target", "表 ソ 設定")
    created = "能-作成.txt"
    got = run_widehello(package, target, 11, created)
    entries = [n.replace("/", "\\") for n in sjis_names + utf8_names]
    assert got["files"] == e2e.expected_listing(program.replace("/", "\\"), entries, created), \
        got["files"]
    assert e2e.leftovers(target) == [], e2e.leftovers(target)


def waiting_packages():
    """waitforrelease packed twice, with the popup: by sfxpack (Title in UTF-8, declared) and by
    hand (Title in Shift-JIS, no prolog). Returns (package, caption) pairs."""
    source = e2e.program_tree("caption", "waitforrelease.exe")
    folder = e2e.fresh_folder("packages", "caption")
    made = e2e.sfxpack(os.path.join(folder, "made.exe"), source, run="sub\\waitforrelease.exe",
                       title=SETTING_TITLE, prog=1, encrypt=False)
    archive_path = os.path.join(folder, "archive.zip")
    with zipfile.ZipFile(archive_path, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.write(os.path.join(source, "sub", "waitforrelease.exe"), "sub/waitforrelease.exe")
    old_title = "表示 設定ソ"
    old = e2e.assemble(os.path.join(folder, "old.exe"),
                       shift_jis_block("sub\\waitforrelease.exe", old_title, 1),
                       open(archive_path, "rb").read())
    return [(made, SETTING_TITLE), (old, old_title)]


def test_popup_caption_is_the_cjk_title():
    """While the program runs the popup (hidden) carries the Title as its caption, whether the
    block is UTF-8 or Shift-JIS; the run ends with the program's exit code and leaves nothing."""
    for index, (package, caption) in enumerate(waiting_packages()):
        target = e2e.fresh_folder("target", "caption-%d" % index)
        signals = e2e.fresh_folder("signals", "caption-%d" % index)
        started, release = os.path.join(signals, "started"), os.path.join(signals, "release")
        launch = e2e.Launch(package, "/T:" + wine_path(target), "--started=" + wine_path(started),
                            "--release=" + wine_path(release), "--exit=%d" % (20 + index))
        try:
            e2e.wait_until("the program to start", lambda: os.path.exists(started),
                           timeout=e2e.RUN_TIMEOUT)
            assert e2e.x_windows(caption, visible_only=False), "no window named " + caption
            captions = [d["caption"] for d in e2e.probe_dialogs()]
            assert caption in captions, captions
        finally:
            open(release, "w").close()
        try:
            launch.expect_exit(20 + index)
        finally:
            launch.kill()
        assert e2e.leftovers(target) == [], e2e.leftovers(target)


TESTS = [test_sfxpack_package_with_cjk_title_and_run,
         test_old_style_package_with_shift_jis_block_and_names,
         test_popup_caption_is_the_cjk_title]


def main():
    return e2e.main(TESTS, __doc__.splitlines()[0],
                    e2e.COMMON_OPTIONS, lang=LANG)


if __name__ == "__main__":
    sys.exit(main())
