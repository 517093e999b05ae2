#!/usr/bin/env bash
# Checks that the shipped Windows programs import system DLLs only: a DLL of ours or of the
# toolchain would have to travel beside them, and a planted copy of it would be loaded.
set -euo pipefail
allowed='^(KERNEL32|USER32|GDI32|COMCTL32|SHELL32|ADVAPI32|msvcrt)\.dll$'
status=0
for program in "$@"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ {print $3}')
  [ -n "$imports" ] || { echo "FAIL $program: no imports read"; status=1; continue; }
  for dll in $imports; do
    if ! [[ $dll =~ $allowed ]]; then
      echo "FAIL $program imports $dll"
      status=1
    fi
  done
  echo "$(basename "$program"): $(echo $imports)"
done
exit $status
