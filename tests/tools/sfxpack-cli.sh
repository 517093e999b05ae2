#!/usr/bin/env bash
# End-to-end tests of the sfxpack command line: packages it makes are checked with Info-ZIP
# unzip, 7-Zip and Python's zipfile; inspect, verify and extract also meet packages that other
# tools made (fixtures) and the archive corpus (tests/corpus).
set -uo pipefail
sfxpack=${1:?usage: sfxpack-cli.sh SFXPACK FIXTURE_DIR CORPUS_DIR}
fixtures=${2:?}/sfxpack
hostile=$2/hostile
corpus=${3:?}/zip
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# expect_rc WANTED COMMAND...: runs the command, output in $work/out, and checks its exit code.
expect_rc() {
  local wanted=$1; shift
  "$@" > "$work/out" 2>&1; local rc=$?
  [ "$rc" = "$wanted" ] || fail "exit code $rc, wanted $wanted: $* :: $(head -c 400 "$work/out")"
}
# unzip says 1 ("warning") for the bytes before the archive; that is expected of a package.
unzip_ok() { unzip "$@" > "$work/unzip.out" 2>&1; local rc=$?; [ $rc -le 1 ] || fail "unzip $* rc $rc: $(tail -3 "$work/unzip.out")"; }

src=$work/src
mkdir -p "$src/bin" "$src/empty folder" "$src/data"
head -c 200000 /dev/urandom > "$src/data/random.bin"   # incompressible: stored
seq 1 50000 > "$src/data/numbers.txt"                  # compressible: deflated
: > "$src/data/zero.txt"
printf 'program\n' > "$src/bin/setup.exe"
printf 'ro\n' > "$src/readonly.txt" && chmod 444 "$src/readonly.txt"

# --- a plain package: the archive part is a normal archive to every tool
expect_rc 0 "$sfxpack" create --stub "$fixtures/stub-small.exe" --out "$work/plain.exe" --run bin/setup.exe --prog 0 "$src"
unzip_ok -t "$work/plain.exe"
7z t "$work/plain.exe" > "$work/7z.out" 2>&1 || fail "7z t plain: $(tail -3 "$work/7z.out")"
python3 - "$work/plain.exe" <<'PY' || fail "python zipfile on the plain package"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = [i.filename for i in z.infolist()]
assert names == sorted(names), names
assert names == ['bin/setup.exe', 'data/numbers.txt', 'data/random.bin', 'data/zero.txt',
                 'empty folder/', 'readonly.txt'], names
info = {i.filename: i for i in z.infolist()}
assert all(i.create_system == 0 for i in z.infolist())
assert info['data/numbers.txt'].compress_type == zipfile.ZIP_DEFLATED
assert info['data/random.bin'].compress_type == zipfile.ZIP_STORED
assert info['empty folder/'].external_attr & 0x10
assert info['readonly.txt'].external_attr & 0x01
assert not any(i.flag_bits & 0x9 for i in z.infolist())  # neither encrypted nor a descriptor
PY
# the stub is padded to 100000 bytes and the marker follows at once
python3 - "$work/plain.exe" "$fixtures/stub-small.exe" <<'PY' || fail "padding and marker"
import sys
data, stub = open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read()
assert data[:len(stub)] == stub and data[len(stub):100000] == b'\0' * (100000 - len(stub))
assert data[100000:100006] == bytes.fromhex('0b0bafaf0b0b')
length = int.from_bytes(data[100006:100010], 'little')
block = data[100010:100010 + length]
assert block.endswith(b'</VQ_ZCD>\r\n') and b'\n' not in block.replace(b'\r\n', b''), block
assert data[100010 + length:100010 + length + 4] == b'PK\x03\x04'
PY

# --- a protected package: every file entry encrypted with the password derived from the pid
expect_rc 0 "$sfxpack" create --stub "$fixtures/stub-small.exe" --out "$work/protected.exe" --run 'bin\setup.exe' --title 'Tom & Jerry <"1">' --encrypt "$src"
"$sfxpack" inspect "$work/protected.exe" --json > "$work/protected.json" || fail "inspect protected"
password=$(python3 - "$work/protected.json" <<'PY'
import hashlib, json, re, sys
d = json.load(open(sys.argv[1]))
assert set(d) == {'marker_offset', 'block_length', 'config', 'well_formed', 'error', 'title',
                  'caption', 'run', 'prog', 'popup', 'use_pw', 'pid', 'password',
                  'bytes_before_archive', 'archive_error', 'entries', 'icon_sizes',
                  'version_info', 'execution_level', 'wait', 'subsystem', 'cache'}, sorted(d)
# the fixture's stub is no PE image: no resources and no subsystem to show
assert d['icon_sizes'] == [] and d['version_info'] == {} and d['execution_level'] is None
assert d['subsystem'] is None
assert d['marker_offset'] == 100000 and d['well_formed'] and d['use_pw'] == 1
assert re.fullmatch(r'[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}', d['pid']), d['pid']
assert d['password'] == hashlib.md5(d['pid'].encode()).hexdigest()
assert d['title'] == d['caption'] == 'Tom & Jerry <"1">' and d['run'] == 'bin\\setup.exe'
assert '&amp;' in d['config'] and '&lt;' in d['config'] and '&quot;' in d['config']
assert d['prog'] == 1 and d['popup'] is True and d['archive_error'] is None and d['wait'] is None
assert d['bytes_before_archive'] == 100000 + 10 + d['block_length']
files = [e for e in d['entries'] if not e['folder']]
assert len(d['entries']) == 6 and all(e['encrypted'] for e in files)
assert [e['name'] for e in d['entries'] if e['folder']] == ['empty folder\\']
print(d['password'])
PY
) || fail "inspect --json of the protected package"
unzip_ok -t -P "$password" "$work/protected.exe"
7z t "-p$password" "$work/protected.exe" > "$work/7z.out" 2>&1 || fail "7z t protected: $(tail -3 "$work/7z.out")"
7z t -pwrong "$work/protected.exe" > /dev/null 2>&1 && fail "7z accepted a wrong password"
expect_rc 0 "$sfxpack" verify "$work/protected.exe"
expect_rc 0 "$sfxpack" extract "$work/protected.exe" "$work/extracted"
chmod -R u+w "$work/extracted" "$src"
diff -r "$src" "$work/extracted" > /dev/null || fail "extracted protected package differs from its source"
# a given pid is kept; --pid without --encrypt protects nothing
expect_rc 0 "$sfxpack" create --stub "$fixtures/stub-small.exe" --out "$work/pid.exe" --pid 'my id' "$src"
"$sfxpack" inspect "$work/pid.exe" --json | python3 -c "import json,sys; d=json.load(sys.stdin); assert d['pid']=='my id' and d['use_pw']==0 and not any(e['encrypted'] for e in d['entries'])" || fail "--pid without --encrypt"
# --wait-all writes Wait "all", which inspect shows; without it the key is absent (null)
expect_rc 0 "$sfxpack" create --stub "$fixtures/stub-current.exe" --out "$work/waitall.exe" --run bin/setup.exe --wait-all "$src"
"$sfxpack" inspect "$work/waitall.exe" --json | python3 -c "import json,sys; d=json.load(sys.stdin); assert d['wait']=='all' and '<Wait>all</Wait>' in d['config'], d" || fail "--wait-all"
"$sfxpack" inspect "$work/pid.exe" --json | python3 -c "import json,sys; d=json.load(sys.stdin); assert d['wait'] is None and 'Wait' not in d['config'], d" || fail "no Wait without --wait-all"
# --cache writes Cache "user", which inspect shows; without it the key is absent (null)
expect_rc 0 "$sfxpack" create --stub "$fixtures/stub-current.exe" --out "$work/cache.exe" --run bin/setup.exe --cache "$src"
"$sfxpack" inspect "$work/cache.exe" --json | python3 -c "import json,sys; d=json.load(sys.stdin); assert d['cache']=='user' and '<Cache>user</Cache>' in d['config'], d" || fail "--cache"
"$sfxpack" inspect "$work/cache.exe" | grep -q "Cache   user" || fail "inspect text shows the cache"
"$sfxpack" inspect "$work/pid.exe" --json | python3 -c "import json,sys; d=json.load(sys.stdin); assert d['cache'] is None and 'Cache' not in d['config'], d" || fail "no Cache without --cache"
# --cache records every file's SHA-256 in its central directory entry (extra field 0x3653), which
# hashlib agrees with; a package without --cache carries no extra field at all
python3 - "$work/cache.exe" "$work/pid.exe" <<'PY' || fail "entry digests of a cache package"
import hashlib, struct, sys, zipfile
def fields(extra):
    found, at = {}, 0
    while at + 4 <= len(extra):
        ident, length = struct.unpack('<HH', extra[at:at + 4])
        found[ident] = extra[at + 4:at + 4 + length]
        at += 4 + length
    return found
with zipfile.ZipFile(sys.argv[1]) as z:
    for info in z.infolist():
        digest = fields(info.extra).get(0x3653)
        if info.is_dir():
            assert digest is None, info.filename
        else:
            assert digest == hashlib.sha256(z.read(info)).digest(), info.filename
with zipfile.ZipFile(sys.argv[2]) as z:
    assert all(info.extra == b'' for info in z.infolist())
PY
# --cache without --pid gives each package an id of its own (its cache folders are told apart by
# it); a given pid is kept
expect_rc 0 "$sfxpack" create --stub "$fixtures/stub-current.exe" --out "$work/cache2.exe" --run bin/setup.exe --cache "$src"
python3 - "$sfxpack" "$work/cache.exe" "$work/cache2.exe" <<'PY' || fail "--cache gives an id of its own"
import json, re, subprocess, sys
ids = [json.loads(subprocess.run([sys.argv[1], 'inspect', p, '--json'], capture_output=True,
                                 check=True).stdout)['pid'] for p in sys.argv[2:]]
assert all(re.fullmatch(r'[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}', i or '') for i in ids), ids
assert ids[0] != ids[1], ids
PY
expect_rc 0 "$sfxpack" create --stub "$fixtures/stub-current.exe" --out "$work/cache-pid.exe" --pid 'my id' --cache "$src"
"$sfxpack" inspect "$work/cache-pid.exe" --json | python3 -c "import json,sys; d=json.load(sys.stdin); assert d['pid']=='my id', d" || fail "--cache keeps --pid"
"$sfxpack" --help | grep -q "implies --new-pid when no --pid is given: the id keeps this" || fail "--help tells what --cache does to the id"
# names that differ only in case are packed, with a warning that Windows takes them for one
twins=$work/twins && mkdir -p "$twins" && printf 'first\n' > "$twins/Ä.txt" && printf 'later\n' > "$twins/ä.txt"
"$sfxpack" create --stub "$fixtures/stub-current.exe" --out "$work/twins.exe" "$twins" > "$work/out" 2> "$work/err" || fail "case twins are packed"
grep -qF 'warning: "Ä.txt" and "ä.txt" name one file on Windows' "$work/err" || fail "case twins warned of: $(cat "$work/err")"
"$sfxpack" create --stub "$fixtures/stub-current.exe" --out "$work/plain-again.exe" "$src" > "$work/out" 2> "$work/err" && [ ! -s "$work/err" ] || fail "no warning without twins: $(cat "$work/err")"
"$sfxpack" inspect "$work/waitall.exe" | grep -q "Wait    all" || fail "inspect text shows Wait"

# --- names and texts beyond ASCII: UTF-8 with bit 11, and a block that declares UTF-8
usrc=$work/unicode
mkdir -p "$usrc/Программа" "$usrc/漢字 フォルダ" "$usrc/pusty folder ż"
printf 'program\n' > "$usrc/Программа/uruchom ąę.exe"
printf 'cjk\n' > "$usrc/漢字 フォルダ/データ.txt"
printf 'emoji\n' > "$usrc/🎉 party.txt"
printf 'ascii\n' > "$usrc/plain.txt"
utitle='Zażółć gęślą jaźń 漢字 🎉'
expect_rc 0 "$sfxpack" create --stub "$fixtures/stub-current.exe" --out "$work/unicode.exe" \
  --run 'Программа/uruchom ąę.exe' --title "$utitle" --encrypt "$usrc"
expect_rc 0 "$sfxpack" verify "$work/unicode.exe"
expect_rc 0 "$sfxpack" extract "$work/unicode.exe" "$work/unicode-out"
diff -r "$usrc" "$work/unicode-out" > /dev/null || fail "extracted unicode package differs from its source"
"$sfxpack" inspect "$work/unicode.exe" > "$work/inspect.txt" 2>&1
grep -qF "🎉 party.txt" "$work/inspect.txt" || fail "inspect text lacks a UTF-8 name"
grep -qF "Title   \"$utitle\"" "$work/inspect.txt" || fail "inspect text lacks the title"
"$sfxpack" inspect "$work/unicode.exe" --json | python3 -c "
import json, sys
d = json.load(sys.stdin)
assert d['title'] == sys.argv[1] and d['run'] == 'Программа\\\\uruchom ąę.exe', (d['title'], d['run'])
names = sorted(e['name'] for e in d['entries'])
assert names == ['plain.txt', 'pusty folder ż\\\\', 'Программа\\\\uruchom ąę.exe', '漢字 フォルダ\\\\データ.txt',
                 '🎉 party.txt'], names
" "$utitle" || fail "inspect --json of the unicode package"
python3 - "$work/unicode.exe" "$utitle" <<'PY' || fail "python zipfile on the unicode package"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
flags = {i.filename: i.flag_bits & 0x800 for i in z.infolist()}
assert flags == {'plain.txt': 0, 'pusty folder ż/': 0x800, 'Программа/uruchom ąę.exe': 0x800,
                 '漢字 フォルダ/データ.txt': 0x800, '🎉 party.txt': 0x800}, flags
data = open(sys.argv[1], 'rb').read()
length = int.from_bytes(data[100006:100010], 'little')
block = data[100010:100010 + length].decode('utf-8')
assert block.startswith('<?xml version="1.0" encoding="UTF-8"?>\r\n<VQ_ZCD>\r\n'), block
assert '<Title>%s</Title>' % sys.argv[2] in block, block
PY
# ASCII title and run: the block keeps the form without a prolog
python3 - "$work/plain.exe" <<'PY' || fail "ASCII block without a prolog"
import sys
data = open(sys.argv[1], 'rb').read()
assert data[100010:100018] == b'<VQ_ZCD>', data[100010:100050]
PY

# --- refusals: each with its message, a non-zero exit code and no output file left behind
mkdir -p "$work/latin1" && printf x > "$work/latin1/$(printf 'caf\xe9.txt')"
long_title=$(printf 'x%.0s' $(seq 1 1000))
while IFS='|' read -r rc message args; do
  rm -f "$work/refused.exe"
  eval "set -- $args"
  expect_rc "$rc" "$sfxpack" create --out "$work/refused.exe" "$@"
  grep -q -- "$message" "$work/out" || fail "no message '$message' for: $args :: $(cat "$work/out")"
  ls "$work"/refused.exe* > /dev/null 2>&1 && fail "output left behind for: $args"
done <<EOF2
1|marker 0B 0B AF AF 0B 0B at offset 100000|--stub "$fixtures/stub-marker.exe" "$src"
1|at offset 199996|--stub "$fixtures/stub-overlap.exe" "$src"
1|must start by offset 1148570|--stub "$fixtures/stub-long.exe" "$src"
1|names no file of the source folder|--stub "$fixtures/stub-small.exe" --run missing.exe "$src"
1|names no file of the source folder|--stub "$fixtures/stub-small.exe" --run data "$src"
1|more than the 1023|--stub "$fixtures/stub-small.exe" --title "$long_title" "$src"
1|is not UTF-8|--stub "$fixtures/stub-small.exe" "$work/latin1"
2|must be UTF-8 text|--stub "$fixtures/stub-small.exe" --title "$(printf 'caf\xe9')" "$src"
1|is not a folder|--stub "$fixtures/stub-small.exe" "$work/nowhere"
1|No such file|--stub "$work/nostub.exe" "$src"
2|not both|--stub "$fixtures/stub-small.exe" --pid A --new-pid "$src"
2|whole number|--stub "$fixtures/stub-small.exe" --prog 1x "$src"
2|needs the SOURCE_DIR|--stub "$fixtures/stub-small.exe"
2|--stub needs a file name|--stub "" "$src"
1|cannot read Wait for all processes (--wait-all).*without a version declaration|--stub "$fixtures/stub-small.exe" --run bin/setup.exe --wait-all "$src"
1|cannot read UTF-8 entry names|--stub "$fixtures/stub-small.exe" "$usrc"
1|cannot read a UTF-8 Title or Run|--stub "$fixtures/stub-small.exe" --title 'Zażółć' "$src"
1|cannot read a UTF-8 Title or Run|--stub "$fixtures/stub-names-only.exe" --run 'Программа/uruchom ąę.exe' "$usrc"
1|cannot read Wait.*sfx-launcher 0.9.0 (reads utf8-names)|--stub "$fixtures/stub-names-only.exe" --wait-all "$usrc"
1|cannot read the extract-once cache (--cache)|--stub "$fixtures/stub-names-only.exe" --cache "$usrc"
1|cannot read the cache's entry digests (--cache).*sfx-launcher 1.0.0|--stub "$fixtures/stub-cache-only.exe" --cache "$usrc"
1|cannot read compact entries (--compact|--stub "$fixtures/stub-names-only.exe" --compact "$usrc"
2|one too many|--stub "$fixtures/stub-small.exe" "$src" "$src"
2|does not know the option|--stub "$fixtures/stub-small.exe" --bogus "$src"
1|--console needs a console launcher image|--stub "$fixtures/stub-small.exe" --console "$src"
EOF2

# --- without --stub: the launcher image beside sfxpack (an unpacked release) or in
# ../share/sfx-launcher (an installed one); --version names it and what it reads
mkdir -p "$work/unpacked" "$work/prefix/bin" "$work/prefix/share/sfx-launcher" "$work/bare"
cp "$sfxpack" "$work/unpacked/sfxpack" && cp "$sfxpack" "$work/prefix/bin/sfxpack" && cp "$sfxpack" "$work/bare/sfxpack"
cp "$fixtures/stub-current.exe" "$work/unpacked/launcher.exe"
cp "$fixtures/stub-current.exe" "$work/prefix/share/sfx-launcher/launcher.exe"
for found in "$work/unpacked/launcher.exe|$work/unpacked/sfxpack" "$work/prefix/share/sfx-launcher/launcher.exe|$work/prefix/bin/sfxpack"; do
  image=${found%%|*} tool=${found#*|}
  rm -f "$work/found.exe"
  expect_rc 0 "$tool" create --out "$work/found.exe" --run 'Программа/uruchom ąę.exe' "$usrc"
  cmp -s -n "$(stat -c %s "$image")" "$image" "$work/found.exe" || fail "$tool did not pack $image"
  expect_rc 0 "$tool" --version
  grep -qE '^sfxpack [0-9]+\.[0-9]+\.[0-9]+ \(commit ([0-9a-f]{40}|unknown)\)$' "$work/out" || fail "--version: $(cat "$work/out")"
  grep -qF "packs $image: sfx-launcher 9.9.9 (reads utf8-names, utf8-text, wait-all, cache, cache-sha256, compact)" "$work/out" || fail "--version of $tool: $(cat "$work/out")"
done
expect_rc 1 "$work/bare/sfxpack" create --out "$work/bare.exe" "$src"
grep -qF "no launcher image launcher.exe beside sfxpack (searched $work/bare/, $work/share/sfx-launcher/" "$work/out" || fail "no image: $(cat "$work/out")"
expect_rc 0 "$work/bare/sfxpack" --version
grep -q "packs nothing without --stub" "$work/out" || fail "--version without an image: $(cat "$work/out")"

# --- the same tree (contents and times, here a copy elsewhere) and the same pid give the same
# package, encrypted or not, byte for byte
cp -a "$usrc" "$work/unicode-copy"
for options in "--pid fixed-id --encrypt" "--pid fixed-id"; do
  # shellcheck disable=SC2086 # the options are split on purpose
  "$sfxpack" create --stub "$fixtures/stub-current.exe" --out "$work/again1.exe" --title 'Zażółć' $options "$usrc" > /dev/null &&
  "$sfxpack" create --stub "$fixtures/stub-current.exe" --out "$work/again2.exe" --title 'Zażółć' $options "$work/unicode-copy" > /dev/null ||
    fail "create $options for the reproducibility check"
  cmp "$work/again1.exe" "$work/again2.exe" || fail "create $options twice gave different packages"
done
expect_rc 0 "$sfxpack" verify "$work/again1.exe"
# --- many entries compressed on the worker pool, one file too large for it (streamed by the
# writer), incompressible files (stored: CRC taken by a worker, bytes copied by the writer) and
# empty files: every byte and CRC read back by Info-ZIP, 7-Zip and Python,
# plain and encrypted
msrc=$work/many
mkdir -p "$msrc/text" "$msrc/noise" "$msrc/nothing here"
for i in $(seq 1 30); do seq 1 $((i * i * 40)) > "$msrc/text/t$i.txt"; done
for i in 1 2 3; do head -c $((i * 400000)) /dev/urandom > "$msrc/noise/n$i.bin"; done
head -c 100000 /dev/urandom > "$msrc/noise/small.bin"   # below the quick test: a full attempt fails
: > "$msrc/empty.txt"
python3 -c "
import sys
with open(sys.argv[1], 'w') as f:
    for i in range(1_900_000): f.write('%08d ok\n' % i)
" "$msrc/large.log"   # 36 MB: beyond the pool's largest file
for mode in plain encrypted; do
  flags=(); pw=(); pw7=(); password=
  if [ $mode = encrypted ]; then
    flags=(--encrypt --pid many-entries)
    pw=(-P "$(printf 'many-entries' | md5sum | cut -d' ' -f1)"); pw7=("-p${pw[1]}"); password=${pw[1]}
  fi
  expect_rc 0 "$sfxpack" create --stub "$fixtures/stub-small.exe" --out "$work/many-$mode.exe" "${flags[@]}" "$msrc"
  rm -rf "$work/many-unzip" "$work/many-7z"
  unzip_ok -q ${pw[@]+"${pw[@]}"} "$work/many-$mode.exe" -d "$work/many-unzip"
  diff -r "$msrc" "$work/many-unzip" > /dev/null || fail "unzip's copy of the $mode many-entry package differs"
  7z x -y ${pw7[@]+"${pw7[@]}"} "-o$work/many-7z" "$work/many-$mode.exe" > "$work/7z.out" 2>&1 || fail "7z x $mode many: $(tail -3 "$work/7z.out")"
  diff -r "$msrc" "$work/many-7z" > /dev/null || fail "7-Zip's copy of the $mode many-entry package differs"
  python3 - "$work/many-$mode.exe" "$msrc" "$password" <<'PY' || fail "python zipfile on the $mode many-entry package"
import os, sys, zipfile, zlib
z = zipfile.ZipFile(sys.argv[1])
z.setpassword(sys.argv[3].encode() or None)
names = [i.filename for i in z.infolist()]
assert names == sorted(names) and len(names) == 37, names
for i in z.infolist():
    if i.is_dir():
        continue
    data = open(os.path.join(sys.argv[2], i.filename), 'rb').read()
    assert z.read(i) == data, i.filename
    assert i.CRC == zlib.crc32(data), i.filename
    assert bool(i.flag_bits & 1) == bool(sys.argv[3]), i.filename
    stored = i.filename.startswith('noise/') or i.file_size == 0
    assert (i.compress_type == zipfile.ZIP_STORED) == stored, (i.filename, i.compress_type)
PY
done

# --- misuse of the command line
expect_rc 0 "$sfxpack" --help
grep -q "sfxpack create" "$work/out" || fail "--help shows no usage"
expect_rc 0 "$sfxpack" --version
expect_rc 2 "$sfxpack"
expect_rc 2 "$sfxpack" frobnicate
expect_rc 2 "$sfxpack" verify
expect_rc 2 "$sfxpack" extract "$work/plain.exe"
expect_rc 2 "$sfxpack" inspect "$work/plain.exe" --yaml

# --- packages and archives made by other tools: verify exit code and the failure it names
while IFS='|' read -r rc message package; do
  expect_rc "$rc" "$sfxpack" verify "$package"
  [ -z "$message" ] || grep -q -- "$message" "$work/out" || fail "verify $package: no '$message' :: $(cat "$work/out")"
done <<EOF2
0||$fixtures/foreign-protected.exe
0||$fixtures/foreign-plain.exe
1|Incorrect password set|$fixtures/foreign-nopassword.exe
1|Zlib library error (data error)|$fixtures/foreign-damaged.exe
1|central directory was not found|$fixtures/no-marker.exe
0||$corpus/go/test-prefix.zip
0||$corpus/go/dd.zip
0||$corpus/go/go-no-datadesc-sig.zip
1|central directory was not found|$corpus/go/readme.notzip
EOF2
expect_rc 0 "$sfxpack" extract "$fixtures/foreign-protected.exe" "$work/foreign"
for f in readme.txt docs/numbers.txt setup.exe; do
  cmp -s "$fixtures/content/$f" "$work/foreign/$f" || fail "foreign extract: $f differs"
done
expect_rc 1 "$sfxpack" extract "$fixtures/foreign-escape.exe" "$work/jail/in"
grep -q "refused" "$work/out" || fail "escape not refused: $(cat "$work/out")"
[ -e "$work/jail/escaped.txt" ] && fail "an entry was written outside the extraction folder"
[ -f "$work/jail/in/ok.txt" ] || fail "the harmless entry next to the refused one was not extracted"

# damaged and refused entries (Python's zipfile, bytes patched): verify and extract fail the
# entry and end with 1, whatever the name; extract writes nothing outside its folder and nothing
# for the refused entry
while IFS='|' read -r package message written; do
  timeout 60 "$sfxpack" verify "$hostile/$package.exe" > "$work/out" 2>&1; rc=$?
  [ "$rc" = 1 ] || fail "verify $package: exit code $rc, wanted 1 :: $(head -c 400 "$work/out")"
  grep -q -- "$message" "$work/out" || fail "verify $package: no '$message' :: $(cat "$work/out")"
  rm -rf "$work/jail" && mkdir "$work/jail" && jail_mode=$(stat -c %a "$work/jail")
  timeout 60 "$sfxpack" extract "$hostile/$package.exe" "$work/jail/in" > "$work/out" 2>&1; rc=$?
  [ "$rc" = 1 ] || fail "extract $package: exit code $rc, wanted 1 :: $(head -c 400 "$work/out")"
  grep -q -- "$message" "$work/out" || fail "extract $package: no '$message' :: $(cat "$work/out")"
  [ "$(ls -A "$work/jail")" = in ] || fail "extract $package wrote beside its folder: $(ls -A "$work/jail")"
  tree=$(cd "$work/jail/in" && find . -mindepth 1 | sort | tr '\n' ' ')
  [ "$tree" = "$written" ] || fail "extract $package wrote '$tree', wanted '$written'"
  [ "$(stat -c %a "$work/jail")" = "$jail_mode" ] || fail "extract $package changed the parent's mode"
done <<EOF2
storedlong0|Damaged or not a zip file|./long.bin_______ ./ok.txt_________ 
storedlong64k|Crc mismatched|./long.bin_______ ./ok.txt_________ 
nulfolder|FAILED ..: refused: The file name of the entry leads outside|./ok.txt_________ 
devices|FAILED COM9.tar.gz: refused|./COM0 ./com10 ./console.txt ./lpt ./ok.txt_________ 
badchars|FAILED nul|./a<b>c|d?.txt___ ./ok.txt_________ 
sizelarger|FAILED sized.txt______|./ok.txt_________ ./sized.txt______ 
bomb|Crc mismatched|./bomb.bin_______ ./ok.txt_________ 
EOF2

# inspect on foreign packages: what the launcher reads
"$sfxpack" inspect "$fixtures/foreign-broken-block.exe" --json | python3 -c "
import json, sys; d = json.load(sys.stdin)
assert d['well_formed'] is False and d['error'] and d['caption'] == 'Loading' and d['popup'] is True
assert d['prog'] is None and d['pid'] is None and d['password'] is None" || fail "inspect broken block"
"$sfxpack" inspect "$fixtures/foreign-plain.exe" --json | python3 -c "
import json, sys; d = json.load(sys.stdin)
assert d['prog'] == 0 and d['popup'] is False and d['use_pw'] == 0
assert d['bytes_before_archive'] == 100010 + d['block_length']
assert 'empty\\\\' in [e['name'] for e in d['entries']]" || fail "inspect foreign plain"
# no marker: inspect reports it with exit code 1 and still lists the archive
{ "$sfxpack" inspect "$corpus/go/test-prefix.zip" --json; [ $? = 1 ]; } | python3 -c "
import json, sys; d = json.load(sys.stdin)
assert d['marker_offset'] is None and d['bytes_before_archive'] == 43 and len(d['entries']) == 2" || fail "inspect corpus test-prefix.zip"
expect_rc 1 "$sfxpack" inspect "$fixtures/no-marker.exe" --json
python3 -c "import json,sys; d=json.load(open(sys.argv[1])); assert d['marker_offset'] is None and d['archive_error']" "$work/out" || fail "inspect without marker"

echo "$failures failure(s)"
[ "$failures" = 0 ]
