#!/usr/bin/env bash
# Checks that the shipped Windows programs import system DLLs only (a DLL of ours or of the
# toolchain would have to travel beside them, and a planted copy of it would be loaded), and no
# function that the oldest Windows the manifest names (Vista) lacks: one such import and the
# program does not even load there.
set -euo pipefail
allowed='^(KERNEL32|USER32|GDI32|COMCTL32|SHELL32|ADVAPI32|msvcrt)\.dll$'
# Exports of kernel32, user32 and advapi32 added after Vista that a C++ runtime or our own code
# may reach for; look such calls up at run time instead.
after_vista='^(SetDefaultDllDirectories|AddDllDirectory|RemoveDllDirectory|GetSystemTimePreciseAsFileTime|CreateFile2|CopyFile2|WaitOnAddress|WakeByAddressSingle|WakeByAddressAll|SetThreadDescription|GetThreadDescription|GetActiveProcessorCount|GetActiveProcessorGroupCount|GetCurrentProcessorNumberEx|GetLogicalProcessorInformationEx|TryAcquireSRWLockExclusive|TryAcquireSRWLockShared|QueryUnbiasedInterruptTime|PowerCreateRequest|PowerSetRequest|PowerClearRequest|CreateRemoteThreadEx|SetWaitableTimerEx|LoadPackagedLibrary|GetOverlappedResultEx|PrefetchVirtualMemory|DiscardVirtualMemory|GetProcessMitigationPolicy|SetProcessMitigationPolicy|GetDpiForWindow|GetDpiForSystem|SetProcessDpiAwarenessContext|EnableNonClientDpiScaling|AdjustWindowRectExForDpi|GetSystemMetricsForDpi|ResolveLocaleName|K32[A-Za-z]+)$'
status=0
for program in "$@"; do
  listing=$(x86_64-w64-mingw32-objdump -p "$program")
  imports=$(awk '/DLL Name:/ {print $3}' <<<"$listing")
  [ -n "$imports" ] || { echo "FAIL $program: no imports read"; status=1; continue; }
  for dll in $imports; do
    if ! [[ $dll =~ $allowed ]]; then
      echo "FAIL $program imports $dll"
      status=1
    fi
  done
  # The import table lists one line per function: its address, its hint and its name.
  functions=$(awk '/DLL Name:/ {inside = 1; next} inside && NF == 3 && $1 ~ /^[0-9a-f]+$/ && $2 ~ /^[0-9]+$/ {print $3}' \
    <<<"$listing")
  [ -n "$functions" ] || { echo "FAIL $program: no imported functions read"; status=1; }
  for function in $functions; do
    if [[ $function =~ $after_vista ]]; then
      echo "FAIL $program imports $function, which Windows Vista lacks"
      status=1
    fi
  done
  echo "$(basename "$program"): $(echo $imports), $(wc -w <<<"$functions") functions"
done
exit $status
