#!/usr/bin/env bash
# sfxpack create --level 0..9: every level's package reads whole with Info-ZIP unzip, 7-Zip and
# Python's zipfile, carries the level flags Info-ZIP writes for it, passes sfxpack verify and
# extract; level 9 is no larger than 7-Zip's best deflate
# (`7z a -tzip -mx=9`) of the same tree. A file too large for the pool takes the streamed path.
set -uo pipefail
sfxpack=${1:?usage: sfxpack-levels.sh SFXPACK STUB}
stub=${2:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# unzip says 1 ("warning") for the bytes before the archive; that is expected of a package.
unzip_ok() { unzip "$@" > "$work/unzip.out" 2>&1; local rc=$?; [ $rc -le 1 ] || fail "unzip $* rc $rc: $(tail -3 "$work/unzip.out")"; }

src=$work/src
mkdir -p "$src/text" "$src/bin"
python3 - "$src" <<'PY'
import os, random, sys
r = random.Random(35)
words = ['install', 'service', 'started', 'copied', 'registry', 'value', 'error', 'done']
with open(os.path.join(sys.argv[1], 'text', 'log.txt'), 'w') as f:
    for i in range(6000):
        f.write('%05d %s %s %d\n' % (i, r.choice(words), r.choice(words), r.randrange(1000)))
# code-like bytes: short repeated patterns with varying operands
# prose: sentences of a small vocabulary
with open(os.path.join(sys.argv[1], 'text', 'readme.txt'), 'w') as f:
    for i in range(3000):
        f.write(' '.join(r.choice(words) for _ in range(r.randrange(4, 12))).capitalize() + '.\n')
with open(os.path.join(sys.argv[1], 'bin', 'tool.dll'), 'wb') as f:
    f.write(bytes(b for _ in range(40000) for b in (0x48, 0x8b, r.randrange(256), 0xe8, r.randrange(8))))
with open(os.path.join(sys.argv[1], 'bin', 'random.bin'), 'wb') as f:
    f.write(r.randbytes(100000))
PY
: > "$src/empty.txt"

# level|zipinfo's method for deflated entries (Info-ZIP's reading of flag bits 1-2)
while IFS='|' read -r level method; do
  package=$work/level$level.exe
  "$sfxpack" create --stub "$stub" --out "$package" --level "$level" "$src" > "$work/out" 2>&1 || { fail "create --level $level: $(cat "$work/out")"; continue; }
  unzip_ok -t "$package"
  7z t "$package" > "$work/7z.out" 2>&1 || fail "7z t level $level: $(tail -3 "$work/7z.out")"
  unzip -Z "$package" 2>/dev/null | awk '$NF == "text/readme.txt" || $NF == "bin/tool.dll" { print $6 }' | sort -u > "$work/methods"
  [ "$(cat "$work/methods")" = "$method" ] || fail "level $level: zipinfo shows $(tr '\n' ' ' < "$work/methods"), wanted $method"
  python3 - "$package" "$src" "$level" <<'PY' || fail "python zipfile on level $level"
import os, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
level = int(sys.argv[3])
assert z.testzip() is None
for i in z.infolist():
    if i.is_dir():
        continue
    assert z.read(i) == open(os.path.join(sys.argv[2], i.filename), 'rb').read(), i.filename
    deflated = i.compress_type == zipfile.ZIP_DEFLATED
    # level 0 stores everything; other levels store only what does not shrink
    assert deflated == (level > 0 and i.filename not in ('bin/random.bin', 'empty.txt')), i.filename
    want = {1: 6, 2: 4, 8: 2, 9: 2}.get(level, 0) if deflated else 0
    assert i.flag_bits & 6 == want, (i.filename, i.flag_bits)
PY
  "$sfxpack" verify "$package" > "$work/out" 2>&1 || fail "verify level $level: $(tail -3 "$work/out")"
  rm -rf "$work/extracted"
  "$sfxpack" extract "$package" "$work/extracted" > "$work/out" 2>&1 || fail "extract level $level: $(tail -3 "$work/out")"
  diff -r "$src" "$work/extracted" > /dev/null || fail "extract level $level differs from the source"
done <<'TABLE'
0|stor
1|defS
2|defF
3|defN
4|defN
5|defN
6|defN
7|defN
8|defX
9|defX
TABLE

# No --level is level 6, byte for byte.
"$sfxpack" create --stub "$stub" --out "$work/default.exe" "$src" > /dev/null 2>&1 || fail "create without --level"
cmp -s "$work/default.exe" "$work/level6.exe" || fail "the default differs from --level 6"

# Stored, default and smallest sizes fall in that order on this compressible tree (levels 1-5
# need not: libdeflate's greedy level 1 beats its lazy ones on some data), and level 9 beats
# 7-Zip's best deflate.
sizes=()
for level in 0 6 9; do sizes+=("$(stat -c %s "$work/level$level.exe")"); done
[ "${sizes[0]}" -gt "${sizes[1]}" ] && [ "${sizes[1]}" -gt "${sizes[2]}" ] || fail "sizes of levels 0, 6, 9 do not fall: ${sizes[*]}"
(cd "$src" && 7z a -tzip -mx=9 "$work/seven.zip" . > /dev/null) || fail "7z a -mx=9"
archive9=$(( $(stat -c %s "$work/level9.exe") - $("$sfxpack" inspect --json "$work/level9.exe" | python3 -c 'import json,sys; print(json.load(sys.stdin)["bytes_before_archive"])') ))
seven=$(stat -c %s "$work/seven.zip")
[ "$archive9" -le "$seven" ] || fail "level 9's archive is $archive9 bytes, 7z -mx=9's $seven"

# Encrypted at the ends of the scale: the password opens them in every tool.
for level in 0 9; do
  package=$work/protected$level.exe
  "$sfxpack" create --stub "$stub" --out "$package" --level "$level" --encrypt "$src" > "$work/out" 2>&1 || { fail "create --encrypt --level $level: $(cat "$work/out")"; continue; }
  password=$("$sfxpack" inspect --json "$package" | python3 -c 'import json,sys; print(json.load(sys.stdin)["password"])')
  unzip_ok -t -P "$password" "$package"
  7z t "-p$password" "$package" > "$work/7z.out" 2>&1 || fail "7z t protected level $level: $(tail -3 "$work/7z.out")"
  "$sfxpack" verify "$package" > "$work/out" 2>&1 || fail "verify protected level $level"
done

# A file too large for the pool (over 32 MiB) is streamed by the writer: stored at 0, deflated at
# zlib's 9 with the maximum flags at 9.
big=$work/big
mkdir -p "$big"
yes 'a line of a large log file, the same again and again' | head -c 36000000 > "$big/huge.log"
for level in 0 9; do
  package=$work/big$level.exe
  "$sfxpack" create --stub "$stub" --out "$package" --level "$level" "$big" > "$work/out" 2>&1 || { fail "create big --level $level: $(cat "$work/out")"; continue; }
  python3 - "$package" "$level" <<'PY' || fail "python zipfile on the streamed entry at level $level"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
level = int(sys.argv[2])
i = z.getinfo('huge.log')
assert z.testzip() is None
assert i.compress_type == (zipfile.ZIP_STORED if level == 0 else zipfile.ZIP_DEFLATED), i.compress_type
assert i.flag_bits & 6 == (0 if level == 0 else 2), i.flag_bits
PY
  "$sfxpack" verify "$package" > "$work/out" 2>&1 || fail "verify big level $level"
done

# Misuse: levels outside the scale are refused with the usage exit code.
for bad in 10 -1 x ''; do
  "$sfxpack" create --stub "$stub" --out "$work/bad.exe" --level "$bad" "$src" > "$work/out" 2>&1
  rc=$?
  [ $rc = 2 ] || fail "--level '$bad' gave exit code $rc"
  [ ! -e "$work/bad.exe" ] || fail "--level '$bad' left a package"
done

echo "$failures failure(s)"
[ "$failures" = 0 ]
