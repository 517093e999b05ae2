#!/usr/bin/env bash
# Packages made by sfxpack.exe at the ends of create's scale, --level 0 (stored) and --level 9
# (zopfli, built from Debian's sources for Windows), plain and encrypted: their entries as
# Python's zipfile and Info-ZIP unzip read them, sfxpack.exe verify and extract, and the launcher
# starting the packed program (hello) under Wine with /S.
# Usage: levels-package.sh BIN_DIR WINE_RUN WINE_PREFIX_SCRIPT PREFIX WORK
set -uo pipefail
bin=${1:?} wine_run=${2:?} wine_prefix=${3:?}
export WINEPREFIX=${4:?} WINEDEBUG=-all SFX_WINE_TIMEOUT=300
work=${5:?}
rm -rf "$work" && mkdir -p "$work/src/docs" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
sfxpack() { "$wine_run" "$bin/sfxpack.exe" "$@"; }

"$wine_prefix" > /dev/null 2>&1
cp "$bin/hello.exe" src/
python3 - src/docs/notes.txt <<'PY'
import random, sys
r = random.Random(9)
words = ['package', 'launcher', 'level', 'deflate', 'entry', 'folder', 'program', 'start']
with open(sys.argv[1], 'w') as f:
    for i in range(4000):
        f.write('%04d %s\n' % (i, ' '.join(r.choice(words) for _ in range(r.randrange(3, 9)))))
PY

# level|encrypt
while IFS='|' read -r level encrypt; do
  name=level$level${encrypt:+-encrypted}
  sfxpack create --stub "$(winpath "$bin/launcher.exe")" --out "$(winpath "$work/$name.exe")" \
      --run hello.exe --prog 0 --level "$level" ${encrypt:+--encrypt} "$(winpath "$work/src")" \
      > create.out 2>&1 || { fail "create $name: $(cat create.out)"; continue; }
  sfxpack inspect --json "$(winpath "$work/$name.exe")" > inspect.json 2>&1 ||
    fail "inspect $name: $(head -c 400 inspect.json)"
  password=$(python3 -c "import json,sys; print(json.load(open(sys.argv[1]))['password'] or '')" inspect.json)
  python3 - "$name.exe" "$level" "$password" <<'PY' || fail "python zipfile on $name"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
level, password = int(sys.argv[2]), sys.argv[3].encode() or None
for i in z.infolist():
    assert z.read(i, pwd=password) == open('src/' + i.filename, 'rb').read(), i.filename
    if level == 0:
        assert i.compress_type == zipfile.ZIP_STORED and i.flag_bits & 6 == 0, i
    elif i.compress_type == zipfile.ZIP_DEFLATED:
        assert i.flag_bits & 6 == 2, i  # maximum, as Info-ZIP marks its -8 and -9
assert level == 0 or z.getinfo('docs/notes.txt').compress_type == zipfile.ZIP_DEFLATED
PY
  unzip -tq ${password:+-P "$password"} "$name.exe" > unzip.out 2>&1
  [ $? -le 1 ] || fail "unzip -t $name: $(tail -3 unzip.out)"
  sfxpack verify "$(winpath "$work/$name.exe")" > verify.out 2>&1 || fail "verify $name: $(cat verify.out)"
  sfxpack extract "$(winpath "$work/$name.exe")" "$(winpath "$work/out-$name")" > extract.out 2>&1 ||
    fail "extract $name: $(cat extract.out)"
  diff -r src "out-$name" > /dev/null || fail "extracted $name differs from the source"
  mkdir -p "target-$name"
  "$wine_run" "$work/$name.exe" /S "/T:$(winpath "$work/target-$name")" --exit=5 \
      "--report=$(winpath "$work/report-$name.txt")" > run.out 2>&1
  code=$?
  [ "$code" = 5 ] || fail "$name.exe exit code $code, wanted 5: $(cat run.out)"
  grep -q 'argument 1: \[/S\]' "report-$name.txt" 2>/dev/null || fail "$name.exe did not start hello"
done <<'TABLE'
0|
9|
9|1
TABLE
# The smallest level is smaller than the default's package of the same tree.
sfxpack create --stub "$(winpath "$bin/launcher.exe")" --out "$(winpath "$work/default.exe")" \
    --run hello.exe "$(winpath "$work/src")" > create.out 2>&1 || fail "create default: $(cat create.out)"
[ "$(stat -c %s level9.exe)" -lt "$(stat -c %s default.exe)" ] ||
  fail "level 9 ($(stat -c %s level9.exe) bytes) is not smaller than the default ($(stat -c %s default.exe))"
WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null
[ $failures -eq 0 ] && echo "level package checks passed"
exit $((failures > 0))
