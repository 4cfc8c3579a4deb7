#!/usr/bin/env bash
# The Windows window under Wine and the Linux window, each on a private X
# server and driven as a user drives them (xdotool: mouse clicks and keys):
# domains typed into 编辑框1, "全自动提取 =>" pressed, "提取完毕！" awaited; the
# keyword list exported through the save dialog; exported again to a name
# that becomes an existing file once ".txt" is added, which must ask first:
# Enter (No) keeps the file, Yes replaces it; Ctrl+A and Ctrl+C in each box,
# which must copy all its text (the domains typed, the keyword list
# exported); Esc pressed, which must end the program with exit code 0. Both
# windows' exports of the same run must hold the same bytes.
# Usage: window_test.sh RUZIDUZ_EXE LINUX_BIN WINE_RUN WINEPREFIX
set -euo pipefail
windows_exe=$1 linux_bin=$2 wine_run=$3
export RUZIDUZ_WINEPREFIX=$4
here=$(dirname "$0")
# A failure leaves a picture of the screen here (ctest: the build folder).
pictures=$PWD
. "$here/sample_service.sh"
. "$here/wine_window.sh"
start_sample_service "$linux_bin"
cd "$WORK"
start_xvfb "$WORK"
trap 'kill $SERVICE_PID $XVFB_PID 2>/dev/null; wait 2>/dev/null; rm -rf "$WORK"' EXIT
link_chinese_fonts "$wine_run" "$RUZIDUZ_WINEPREFIX"

caption='^Ruziduz网站关键词提取工具$'
# Pages of one, three and one domain: 12, 27 and 2 keywords.
domains=(b.com x.cn short-7.test)
keyword_lines=41

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
  local picture
  picture=$pictures/window-test-failure-$failed_pictures.png
  failed_pictures=$((failed_pictures + 1))
  import -window root "$picture" 2>/dev/null && echo "the screen: $picture"
}
failed_pictures=1

# Where the controls are, from the client area's corner (the form's places).
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
domain_box() { click "$1" 100 300; }
keyword_box() { click "$1" 400 300; }
extract_button() { click "$1" 240 80; }
export_button() { click "$1" 236 170; }

# Waits for the program of pid to end, for up to 30 s, and leaves its exit
# code in EXIT_CODE; "running" when it did not end (it is then killed).
exit_code_of() {
  local pid=$1 deadline=$((SECONDS + 30))
  while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    EXIT_CODE=running
    return
  fi
  EXIT_CODE=0
  wait "$pid" || EXIT_CODE=$?
}

# Waits for up to 10 s for the clipboard to hold text (line breaks as LF).
expect_clipboard() {
  local label=$1 text=$2 held="" deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    held=$(xclip -out -selection clipboard 2>/dev/null | tr -d '\r') || true
    [[ $held == "$text" ]] && return 0
    sleep 0.1
  done
  fail "$label: the clipboard holds \"${held:0:100}\", not all the box's text"
}

# Dismisses the message box titled exactly title, which must show.
answer_box() {
  local label=$1 title=$2 seconds=$3 box
  box=$(wait_for_window "^$title\$" "$seconds") || {
    fail "$label: no message box \"$title\""
    return 1
  }
  xdotool windowfocus --sync "$box"
  xdotool key Return
  wait_for_no_window "^$title\$" || fail "$label: the box \"$title\" stayed"
}

# Exports through the save dialog to dialog_path, a name without ".txt" whose
# file with ".txt" exists, and answers the question that must come before it
# is replaced by pressing key.
export_over() {
  local label=$1 main=$2 dialog_path=$3 key=$4 dialog question
  xdotool windowfocus --sync "$main"
  export_button "$main"
  if ! dialog=$(wait_for_window '^Save As$' 60); then
    fail "$label: no save dialog for the export over a file"
    return 1
  fi
  xdotool windowfocus --sync "$dialog"
  # The dialog offers the last name; it goes.
  xdotool key End shift+Home
  xdotool type --delay 20 "$dialog_path"
  xdotool key Return
  if ! question=$(wait_for_window '^确认另存为$' 60); then
    fail "$label: no question before $dialog_path.txt was replaced"
    return 1
  fi
  xdotool windowfocus --sync "$question"
  xdotool key "$key"
  wait_for_no_window '^确认另存为$' || fail "$label: the question stayed"
}

# One run of the program the remaining arguments start: the domains, the
# extraction, the export to the file typed into the save dialog as
# dialog_path, two exports over LABEL-again.txt (typed as again_path, without
# ".txt"), and Esc.
drive_window() {
  local label=$1 dialog_path=$2 again_path=$3 main dialog pid
  shift 3
  "$@" >"$label.log" 2>&1 &
  pid=$!
  if ! main=$(wait_for_window "$caption" 120); then
    fail "$label: the window did not appear"
    cat "$label.log"
    kill "$pid"
    return
  fi
  xdotool windowfocus --sync "$main"
  domain_box "$main"
  xdotool key ctrl+Home ctrl+shift+End Delete
  # One line each: a typed "\n" reaches Qt as no key at all.
  local domain
  for domain in "${domains[@]}"; do
    [[ $domain == "${domains[0]}" ]] || xdotool key Return
    xdotool type --delay 20 "$domain"
  done
  xdotool key ctrl+a ctrl+c
  expect_clipboard "$label: Ctrl+A, Ctrl+C in 编辑框1" "$(printf '%s\n' "${domains[@]}")"
  extract_button "$main"
  answer_box "$label" 提示 180 || return 0
  export_button "$main"
  if ! dialog=$(wait_for_window '^Save As$' 60); then
    fail "$label: no save dialog"
    return
  fi
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 20 "$dialog_path"
  xdotool key Return
  answer_box "$label" 提示： 60 || return 0
  printf 'earlier\r\n' >"$label-again.txt"
  if ! export_over "$label" "$main" "$again_path" Return; then
    kill "$pid"
    return
  fi
  [[ $(cat "$label-again.txt") == $'earlier\r' ]] || fail "$label: No replaced the file all the same"
  if ! export_over "$label" "$main" "$again_path" y; then
    kill "$pid"
    return
  fi
  answer_box "$label" 提示： 60 || return 0
  cmp -s "$label.txt" "$label-again.txt" || fail "$label: Yes did not replace the file"
  xdotool windowfocus --sync "$main"
  # Last, as the pointer stays over the box, where it would pick from the
  # save dialog's completion list.
  keyword_box "$main"
  xdotool key ctrl+a ctrl+c
  expect_clipboard "$label: Ctrl+A, Ctrl+C in 编辑框2" "$(iconv -f GBK -t UTF-8 "$label.txt" | tr -d '\r')"
  xdotool key Escape
  exit_code_of "$pid"
  [[ $EXIT_CODE == 0 ]] || fail "$label: after Esc the program's exit code is \"$EXIT_CODE\", not 0"
}

# The Linux window keeps its settings and store in the test's folder.
mkdir -p home
drive_window linux "$WORK/linux.txt" "$WORK/linux-again" env HOME="$WORK/home" \
  XDG_CONFIG_HOME="$WORK/home/config" XDG_DATA_HOME="$WORK/home/data" QT_QPA_PLATFORM=xcb "$linux_bin/ruziduz"
drive_window windows "Z:${WORK//\//\\}\\windows.txt" "Z:${WORK//\//\\}\\windows-again" \
  "$wine_run" "$windows_exe"

for build in linux windows; do
  if [[ ! -f $build.txt ]]; then
    fail "the $build window exported nothing"
  elif [[ $(grep -c $'\r$' "$build.txt") != "$keyword_lines" ]]; then
    fail "the $build window exported $(wc -l <"$build.txt") lines, not $keyword_lines"
  fi
done
if [[ -f linux.txt && -f windows.txt ]] && ! cmp linux.txt windows.txt; then
  fail "the two windows exported different bytes"
fi
exit $failed
