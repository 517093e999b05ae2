#!/usr/bin/env bash
# sfxpack create --icon/--version-info/--admin on a real PE image (made by mingw-w64's gcc and
# windres), read back with llvm-readobj and the tests' own decoders (readback.py); refusals of bad
# input; and a package signed by osslsigncode with a throwaway certificate, read by sfxpack.
set -uo pipefail
sfxpack=${1:?usage: sfxpack-resources.sh SFXPACK}
export HERE=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- the stub: icon group 128 (two images), version information, an asInvoker manifest, a dialog
convert -size 16x16 xc:red -size 32x32 xc:blue stub.ico
cat > stub.manifest <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0">
  <trustInfo xmlns="urn:schemas-microsoft-com:asm.v3">
    <security><requestedPrivileges>
      <requestedExecutionLevel level="asInvoker" uiAccess="false"/>
    </requestedPrivileges></security>
  </trustInfo>
</assembly>
XML
cat > stub.rc <<'RC'
#include <windows.h>
128 ICON "stub.ico"
102 DIALOGEX 0, 0, 150, 17
CAPTION "" FONT 8, "MS Sans Serif"
BEGIN
END
1 VERSIONINFO
FILEVERSION 1, 0, 0, 0
PRODUCTVERSION 1, 0, 0, 0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "ProductName", "stub"
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x0409, 1200
  END
END
1 24 "stub.manifest"
RC
printf 'int main(void) { return 0; }\n' > stub.c
x86_64-w64-mingw32-windres stub.rc -O coff -o stub.res &&
  x86_64-w64-mingw32-gcc -O2 -s stub.c stub.res -o stub.exe || { echo "FAIL: cannot build the stub"; exit 1; }

# --- icons from ImageMagick: many sizes and depths, the 256x256 one PNG-compressed
convert -size 256x256 gradient:red-blue -define icon:auto-resize=256,48,32,16 many.ico
convert -size 24x24 xc:green -colors 16 -type palette small.ico
mkdir src && printf 'hello\n' > src/readme.txt && seq 1 20000 > src/numbers.txt

# --- a customised package, read back
"$sfxpack" create --stub stub.exe --out custom.exe --icon many.ico --admin \
    --version-info 'CompanyName=Zażółć Gęślą Sp. z o.o.' --version-info 'ProductName=Пакет 漢字 🎉' \
    --version-info FileVersion=2.3.40.65535 --version-info ProductVersion=7.0.0.1 \
    --version-info 'LegalCopyright=© 2024 "quoted" \ slash' --version-info Comments= src > create.out 2>&1 ||
  fail "create customised: $(cat create.out)"
python3 - stub.exe custom.exe many.ico <<'PY' || fail "resources read back from custom.exe"
import sys
sys.path.insert(0, __import__('os').environ['HERE'])
import readback as r
stub, custom, ico = sys.argv[1:]
before, after = r.resources(stub), r.resources(custom)
images = r.ico_images(ico)
assert any(data.startswith(b'\x89PNG') for _, data in images), 'the fixture lacks a PNG image'
assert r.icon_group(after) == images, 'icon group 128 differs from the .ico'
assert len([k for k in after if k[0] == 3]) == len(images), 'old icon images left behind'
assert after[(5, 102, 1033)] == before[(5, 102, 1033)], 'the dialog changed'
version = [v for k, v in after.items() if k[0] == 16]
assert len(version) == 1
assert r.version_info(version[0]) == ('2.3.40.65535', '7.0.0.1', {
    'CompanyName': 'Zażółć Gęślą Sp. z o.o.', 'ProductName': 'Пакет 漢字 🎉',
    'FileVersion': '2.3.40.65535', 'ProductVersion': '7.0.0.1',
    'LegalCopyright': '© 2024 "quoted" \\ slash', 'Comments': ''}), r.version_info(version[0])
manifest = [v for k, v in before.items() if k[0] == 24][0]
assert [v for k, v in after.items() if k[0] == 24] == [
    manifest.replace(b'level="asInvoker"', b'level="requireAdministrator"')]
# every section but the resources keeps its bytes; the resources are last
old, new = r.sections(stub), r.sections(custom)
assert new[-1][0] == '.rsrc', [s[0] for s in new]
assert sorted((n, v, b) for n, v, _, b in old if n != '.rsrc') == \
       sorted((n, v, b) for n, v, _, b in new if n != '.rsrc')
assert [s[:3] for s in old if s[0] not in ('.rsrc', '.reloc')] == \
       [s[:3] for s in new if s[0] not in ('.rsrc', '.reloc')]
PY
# the image's checksum as osslsigncode computes it, on the image without the package's data
image_end=$(python3 -c "
import struct,sys; raw=open('custom.exe','rb').read(); pe=struct.unpack_from('<I',raw,0x3C)[0]
n,o=struct.unpack_from('<H',raw,pe+6)[0],struct.unpack_from('<H',raw,pe+20)[0]
print(max(sum(struct.unpack_from('<II',raw,pe+24+o+40*i+16)) for i in range(n)))")
head -c "$image_end" custom.exe > custom-image.exe
osslsigncode verify -in custom-image.exe 2>&1 | grep 'PE checksum' > checksum.out
[ "$(awk -F': ' '{print $2}' checksum.out | sort -u | wc -l)" = 1 ] || fail "image checksum: $(cat checksum.out)"
"$sfxpack" inspect --json custom.exe > inspect.json || fail "inspect custom.exe"
python3 - inspect.json many.ico <<'PY' || fail "inspect --json of custom.exe: $(head -c 600 inspect.json)"
import json, os, sys
sys.path.insert(0, os.environ['HERE'])
import readback as r
report = json.load(open(sys.argv[1]))
sizes = ['%dx%d' % (f[0] or 256, f[1] or 256) for f, _ in r.ico_images(sys.argv[2])]
assert sorted(sizes) == ['16x16', '256x256', '32x32', '48x48'], sizes
assert report['icon_sizes'] == sizes, report['icon_sizes']
assert report['version_info']['ProductName'] == 'Пакет 漢字 🎉'
assert report['version_info']['LegalCopyright'] == '© 2024 "quoted" \\ slash'
assert report['execution_level'] == 'requireAdministrator'
assert report['marker_offset'] == 100000, report['marker_offset']  # a small stub is still padded
PY
"$sfxpack" inspect custom.exe | grep -q 'execution level: *requireAdministrator' || fail "inspect text"
"$sfxpack" verify custom.exe > verify.out 2>&1 || fail "verify custom.exe: $(cat verify.out)"
unzip -tq custom.exe > unzip.out 2>&1; [ $? -le 1 ] || fail "unzip -t custom.exe: $(cat unzip.out)"

# --- a package with only a small 16-colour icon keeps the launcher's version information
"$sfxpack" create --stub stub.exe --out small.exe --icon small.ico src > /dev/null 2>&1 || fail "create small"
python3 - stub.exe small.exe small.ico <<'PY' || fail "small.exe read back"
import os, sys
sys.path.insert(0, os.environ['HERE'])
import readback as r
before, after = r.resources(sys.argv[1]), r.resources(sys.argv[2])
assert r.icon_group(after) == r.ico_images(sys.argv[3])
assert [v for k, v in after.items() if k[0] in (16, 24)] == [v for k, v in before.items() if k[0] in (16, 24)]
PY

# --- bad input: a message, a non-zero exit code, no package and no temporary file left
printf 'not an icon\n' > text.ico
head -c 40 many.ico > cut.ico
cp many.ico cursor.ico && printf '\x02' | dd of=cursor.ico bs=1 seek=2 conv=notrunc 2>/dev/null
# option | expected text in the message
while IFS='|' read -r options expected; do
  rm -f bad.exe
  # shellcheck disable=SC2086
  "$sfxpack" create --stub stub.exe --out bad.exe $options src > bad.out 2>&1 && fail "accepted: $options"
  grep -q -- "$expected" bad.out || fail "$options: message lacks '$expected': $(cat bad.out)"
  [ ! -e bad.exe ] || fail "$options left bad.exe"
  ls | grep -q 'sfxpack-.*\.tmp' && fail "$options left a temporary file"
done <<'CASES'
--icon text.ico|is not an .ico file
--icon cut.ico|is not an .ico file
--icon cursor.ico|is not an .ico file
--icon missing.ico|missing.ico
--version-info Publisher=me|knows no key "Publisher"
--version-info ProductName|KEY=VALUE
--version-info FileVersion=1.2.3|not a version of the form a.b.c.d
--version-info ProductVersion=1.2.3.65536|not a version of the form a.b.c.d
--version-info FileVersion=1.2.3.x|not a version of the form a.b.c.d
--version-info FileVersion=1.2.3.4.5|not a version of the form a.b.c.d
--stub src/readme.txt --icon many.ico|not a PE image
CASES

# --- console packages: --console takes a console-subsystem stub (stub.exe has main) with the same
# resource changes and refuses a GUI one; inspect shows each package's subsystem
x86_64-w64-mingw32-gcc -O2 -s -mwindows stub.c stub.res -o gui-stub.exe || fail "cannot build the GUI stub"
"$sfxpack" create --stub stub.exe --console --out console.exe --icon many.ico --admin src \
    > create.out 2>&1 || fail "create --console: $(cat create.out)"
for package in console custom; do
  "$sfxpack" inspect --json $package.exe > $package-subsystem.json || fail "inspect $package.exe"
done
"$sfxpack" create --stub gui-stub.exe --out gui.exe src > create.out 2>&1 || fail "create gui: $(cat create.out)"
"$sfxpack" inspect --json gui.exe > gui-subsystem.json || fail "inspect gui.exe"
python3 - <<'PY' || fail "subsystems and resources of the console package"
import json
console, custom, gui = (json.load(open(n + '-subsystem.json')) for n in ('console', 'custom', 'gui'))
assert (console['subsystem'], custom['subsystem'], gui['subsystem']) == ('console', 'console', 'gui')
assert console['execution_level'] == 'requireAdministrator'
assert console['icon_sizes'] == custom['icon_sizes'] and console['entries'] == custom['entries']
PY
"$sfxpack" inspect console.exe | grep -q 'subsystem: *console' || fail "inspect text of console.exe"
"$sfxpack" inspect gui.exe | grep -q 'subsystem: *gui' || fail "inspect text of gui.exe"
while IFS='|' read -r stub expected; do
  rm -f bad.exe
  "$sfxpack" create --stub "$stub" --console --out bad.exe src > bad.out 2>&1 && fail "accepted --console with $stub"
  grep -q -- "$expected" bad.out || fail "--console with $stub: message lacks '$expected': $(cat bad.out)"
  [ ! -e bad.exe ] || fail "--console with $stub left bad.exe"
done <<'CASES'
gui-stub.exe|gui-stub.exe is a GUI image; give --stub launcher-console.exe
src/readme.txt|is no console image
CASES

# --- signing after packing: osslsigncode accepts the package, sfxpack still reads it whole
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=sfxpack test signer' \
    -keyout key.pem -out cert.pem > openssl.out 2>&1 || fail "openssl: $(cat openssl.out)"
osslsigncode sign -certs cert.pem -key key.pem -n 'Signed package' -in custom.exe -out signed.exe \
    > sign.out 2>&1 || fail "osslsigncode sign: $(cat sign.out)"
osslsigncode verify -CAfile cert.pem -in signed.exe > signverify.out 2>&1 ||
  fail "osslsigncode verify: $(tail -5 signverify.out)"
[ "$(stat -c %s signed.exe)" -gt "$(stat -c %s custom.exe)" ] || fail "signing appended nothing"
"$sfxpack" inspect --json signed.exe > signed.json || fail "inspect signed.exe: $(cat signed.json)"
python3 -c "
import json,sys; a=json.load(open('inspect.json')); b=json.load(open('signed.json'))
assert a['entries']==b['entries'] and a['bytes_before_archive']==b['bytes_before_archive'], 'listing differs'
assert a['version_info']==b['version_info'] and a['icon_sizes']==b['icon_sizes']" || fail "signed listing"
"$sfxpack" verify signed.exe > verify.out 2>&1 || fail "verify signed.exe: $(cat verify.out)"
"$sfxpack" extract signed.exe out > extract.out 2>&1 || fail "extract signed.exe: $(cat extract.out)"
diff -r src out > /dev/null || fail "extracted files of signed.exe differ"

[ $failures -eq 0 ] && echo "all resource checks passed"
exit $((failures > 0))
