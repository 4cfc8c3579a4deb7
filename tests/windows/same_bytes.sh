#!/usr/bin/env bash
# ruziduz-cli.exe under Wine against the Linux ruziduz-cli over the same list
# and the same sample service: every output format, the store's show, gap and
# changes, and each build reading the other's store, must give the same
# bytes; standard error and the exit code must match too, apart from the
# failure texts libcurl words differently on Windows (WORDINGS below).
# Usage: same_bytes.sh RUZIDUZ_CLI_EXE LINUX_BIN WINE_RUN
set -euo pipefail
windows_cli=$1 linux_bin=$2 wine_run=$3
. "$(dirname "$0")/sample_service.sh"
start_sample_service "$linux_bin"
cd "$WORK"

# libcurl's Windows build (Schannel, Winsock) names some failures in words
# of its own: each line maps the Windows text to the Linux one.
WORDINGS=(
  's/Recv failure: Connection was reset/Recv failure: Connection reset by peer/'
  's/Send failure: Connection was reset/Send failure: Connection reset by peer/'
  's/transfer closed with [0-9]* bytes remaining to read/Recv failure: Connection reset by peer/'
)

# Ordinary domains, a page of 12, non-ASCII and faults the program reports.
{
  for i in $(seq 1 40); do echo "d$i.com"; done
  printf '%s\n' pages12.test 中文.cn unclosed.test nongbk.test badutf8.test error500.test \
    reset.test empty.test redirect.test short-300.test
} >domains.txt

failed=0
linux() { "$linux_bin/ruziduz-cli" "$@"; }
windows() { "$wine_run" "$windows_cli" "$@"; }

# Runs one command line with both builds (NAME.linux, NAME.windows: output,
# standard error, exit code) and compares them.
compare() {
  local name=$1
  shift
  local build status
  for build in linux windows; do
    status=0
    "$build" "${@//@/$build}" >"$name.$build.out" 2>"$name.$build.err" || status=$?
    echo "$status" >"$name.$build.status"
  done
  local wording
  for wording in "${WORDINGS[@]}"; do sed -i "$wording" "$name.windows.err"; done
  # A page's failure is told once its last try has failed, so the failure
  # lines come in the order the pages failed; each build's own file names
  # (@ in the command line) read as @.
  for build in linux windows; do
    sed "s/\b$build\./@./g" "$name.$build.err" | LC_ALL=C sort >"$name.$build.err.sorted"
    mv "$name.$build.err.sorted" "$name.$build.err"
  done
  for part in out err status; do
    if ! cmp -s "$name.linux.$part" "$name.windows.$part"; then
      echo "FAILED $name ($*): standard ${part/out/output} differs"
      diff <(head -c 2000 "$name.linux.$part" | cat -v) <(head -c 2000 "$name.windows.$part" | cat -v) |
        head -20 || true
      failed=1
    fi
  done
  echo "compared $name"
}

compare gbk -q --no-db -j 8 domains.txt
compare utf8 -q --no-db --utf8 domains.txt
compare tsv -q --no-db --tsv domains.txt
compare unique -q --no-db --utf8 --unique domains.txt
compare file -q --no-db --tsv -o @.file domains.txt
compare xlsx -q --no-db --xlsx -o @.xlsx domains.txt
compare existing -q --no-db --utf8 -o @.file domains.txt
compare no-folder -q --no-db -o no-folder/@.out domains.txt
compare bad-option -q --no-db --jobs 0 domains.txt
# A device is written in place, never replaced; the list's broken domains
# make the exit code 1.
status=0
"$wine_run" "$windows_cli" -q --no-db -o NUL domains.txt 2>/dev/null || status=$?
if [[ $status != 1 || -e NUL ]]; then
  echo "FAILED: -o NUL (exit code $status)"
  failed=1
fi
# Two runs into each build's store, then the store's commands over it.
compare run1 -q --db @.db -o @.run1 domains.txt
compare run2 -q --db @.db -o @.run2 domains.txt
compare show show 1 --db @.db --utf8
compare show-tsv show 2 --db @.db --tsv
compare changes changes --db @.db --tsv
compare gap gap d1.com d2.com d3.com --db @.db --tsv
compare gap-xlsx gap d1.com d2.com --db @.db --xlsx -o @.gap-xlsx
# The files the commands wrote (-o @.NAME); the stores hold times and differ,
# and so does a workbook's creation time (docProps/core.xml), but no other
# part of it.
same_workbook() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys, zipfile
a, b = (zipfile.ZipFile(name) for name in sys.argv[1:])
parts = lambda z: {n: z.read(n) for n in z.namelist() if n != "docProps/core.xml"}
sys.exit(0 if parts(a) == parts(b) else 1)
PY
}
for file in linux.*; do
  [[ $file == *.db* ]] && continue
  if [[ $file == *xlsx ]]; then
    same_workbook "$file" "windows.${file#linux.}" && continue
  elif cmp -s "$file" "windows.${file#linux.}"; then
    continue
  fi
  if true; then
    echo "FAILED: $file and windows.${file#linux.} differ"
    failed=1
  fi
done
# Each build reads the store the other wrote.
status=0
linux show 2 --db windows.db --tsv >cross.linux 2>&1 || status=$?
windows show 2 --db linux.db --tsv >cross.windows 2>&1 || status=$?
if [[ $status != 0 ]] || ! cmp -s cross.linux cross.windows || ! cmp -s cross.linux show-tsv.linux.out; then
  echo "FAILED: a store written by one build reads differently in the other"
  failed=1
fi
# The resume line is written as each system's shell reads it back: cmd's
# double quotes on Windows, a POSIX shell's single quotes on Linux.
printf 'error500.test\n' >'my list.txt'
for build in linux windows; do
  "$build" -q --db "$build-resume.db" 'my list.txt' >/dev/null 2>"resume.$build.err" || true
done
for expected in "linux:'my list.txt'" 'windows:"my list.txt"'; do
  build=${expected%%:*}
  if ! grep -qF "resume with: ruziduz-cli --resume -q --db $build-resume.db ${expected#*:}" \
    "resume.$build.err"; then
    echo "FAILED: the $build resume line does not quote as its shell reads: $(cat "resume.$build.err")"
    failed=1
  fi
done
exit $failed
