#!/usr/bin/env bash
# A customised package (icon, version information, administrator manifest) made by sfxpack.exe,
# read back with llvm-readobj, signed by osslsigncode with a throwaway certificate, then read by
# sfxpack.exe and run under Wine with /S, signed and unsigned (the packed program is hello).
# Usage: custom-package.sh BIN_DIR WINE_RUN WINE_PREFIX_SCRIPT PREFIX WORK
set -uo pipefail
bin=${1:?} wine_run=${2:?} wine_prefix=${3:?}
export WINEPREFIX=${4:?} WINEDEBUG=-all SFX_WINE_TIMEOUT=120
work=${5:?}
export HERE=$(cd "$(dirname "$0")/../tools" && pwd)  # readback.py
rm -rf "$work" && mkdir -p "$work/src" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
sfxpack() { "$wine_run" "$bin/sfxpack.exe" "$@"; }

"$wine_prefix" > /dev/null 2>&1
cp "$bin/hello.exe" src/
convert -size 256x256 gradient:navy-gold -define icon:auto-resize=256,48,32,16 vendor.ico
sfxpack create --stub "$(winpath "$bin/launcher.exe")" --out "$(winpath "$work/custom.exe")" \
    --run hello.exe --prog 0 --icon "$(winpath "$work/vendor.ico")" --admin \
    --version-info 'CompanyName=Example Vendor Ltd.' --version-info 'ProductName=Example Setup' \
    --version-info FileVersion=3.1.4.1 --version-info ProductVersion=3.1.0.0 \
    "$(winpath "$work/src")" > create.out 2>&1 || fail "create: $(cat create.out)"

python3 - "$bin/launcher.exe" custom.exe vendor.ico <<'PY' || fail "resources of custom.exe"
import os, sys
sys.path.insert(0, os.environ['HERE'])
import readback as r
launcher, custom, ico = sys.argv[1:]
before, after = r.resources(launcher), r.resources(custom)
assert r.version_info([v for k, v in before.items() if k[0] == 16][0])[2]['ProductName'] == 'SFX Launcher'
assert r.icon_group(after) == r.ico_images(ico)
assert r.version_info([v for k, v in after.items() if k[0] == 16][0]) == ('3.1.4.1', '3.1.0.0', {
    'CompanyName': 'Example Vendor Ltd.', 'ProductName': 'Example Setup',
    'FileVersion': '3.1.4.1', 'ProductVersion': '3.1.0.0'})
manifest = [v for k, v in before.items() if k[0] == 24][0]
assert b'level="asInvoker"' in manifest
assert [v for k, v in after.items() if k[0] == 24] == [
    manifest.replace(b'level="asInvoker"', b'level="requireAdministrator"')]
assert r.sections(custom)[-1][0] == '.rsrc'
PY

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=sfxpack test signer' \
    -keyout key.pem -out cert.pem > openssl.out 2>&1 || fail "openssl: $(cat openssl.out)"
osslsigncode sign -certs cert.pem -key key.pem -n 'Example Setup' -in custom.exe -out signed.exe \
    > sign.out 2>&1 || fail "osslsigncode sign: $(cat sign.out)"
osslsigncode verify -CAfile cert.pem -in signed.exe > signverify.out 2>&1 ||
  fail "osslsigncode verify: $(tail -5 signverify.out)"

for package in custom signed; do
  sfxpack inspect --json "$(winpath "$work/$package.exe")" > "$package.json" 2>&1 ||
    fail "inspect $package: $(head -c 400 "$package.json")"
  python3 -c "
import json, os, sys; sys.path.insert(0, os.environ['HERE']); import readback as r
report = json.load(open(sys.argv[1]))
assert report['execution_level'] == 'requireAdministrator', report['execution_level']
assert report['version_info']['ProductName'] == 'Example Setup'
assert report['icon_sizes'] == ['%dx%d' % (f[0] or 256, f[1] or 256) for f, _ in r.ico_images('vendor.ico')]
assert [e['name'] for e in report['entries']] == ['hello.exe']" "$package.json" || fail "inspect $package report"
  sfxpack verify "$(winpath "$work/$package.exe")" > verify.out 2>&1 ||
    fail "verify $package (exit code $?): $(cat verify.out)"
  sfxpack extract "$(winpath "$work/$package.exe")" "$(winpath "$work/out-$package")" > extract.out 2>&1 ||
    fail "extract $package: $(cat extract.out)"
  cmp -s src/hello.exe "out-$package/hello.exe" || fail "extracted hello.exe of $package differs"
  mkdir -p "target-$package"
  "$wine_run" "$work/$package.exe" /S "/T:$(winpath "$work/target-$package")" --exit=7 \
      "--report=$(winpath "$work/report-$package.txt")" > run.out 2>&1
  code=$?
  [ "$code" = 7 ] || fail "$package.exe exit code $code, wanted 7: $(cat run.out)"
  grep -q 'argument 1: \[/S\]' "report-$package.txt" 2>/dev/null || fail "$package.exe did not start hello"
done
WINEPREFIX=$WINEPREFIX wineserver -k 2>/dev/null
[ $failures -eq 0 ] && echo "customised package checks passed"
exit $((failures > 0))
