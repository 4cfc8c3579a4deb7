# Sourced by what shows the Windows window under Wine (the window test, the
# screenshot): a private X server, a Wine prefix whose UI fonts reach a
# Chinese face, and waiting for windows by name. Needs xvfb, xdotool and
# packaging/windows/wine-run.sh.

# Starts Xvfb on a free display with a screen of SIZE (default 1024x768),
# exports DISPLAY and leaves its pid in XVFB_PID. The caller stops it.
start_xvfb() {
  local fifo=$1/xvfb.fifo size=${2:-1024x768} display
  mkfifo "$fifo"
  # -noreset: an X server resets when its last client leaves, and refuses
  # connections while it does; the probe below is such a client, and a
  # program started just after it could find the server closed.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" 2>"$1/xvfb.log" &
  XVFB_PID=$!
  read -r display <"$fifo"
  rm -f "$fifo"
  export DISPLAY=:$display
  # The number comes before the server takes connections.
  local deadline=$((SECONDS + 30))
  until xdotool getdisplaygeometry >/dev/null 2>&1 || ((SECONDS > deadline)); do sleep 0.05; done
}

# Wine draws Chinese in its UI fonts (Tahoma and the dialog faces) only
# through a font link to a face that holds it; Debian's fonts-wqy-microhei
# is one. Once per prefix.
link_chinese_fonts() {
  local wine_run=$1 prefix=$2 face
  [[ -e $prefix/.ruziduz-fontlink ]] && return
  "$wine_run" cmd /c exit >/dev/null 2>&1  # makes the prefix
  for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif" "Segoe UI" SimSun; do
    "$wine_run" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f >/dev/null 2>&1
  done
  touch "$prefix/.ruziduz-fontlink"
}

# Sets the dots per inch of the screen of the prefix RUZIDUZ_WINEPREFIX, which
# programs started from then on find.
set_screen_dpi() {
  local wine_run=$1 dpi=$2
  "$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >/dev/null 2>&1
}

# Prints the first mapped window whose name matches the regular expression,
# polling for up to SECONDS (default 60); nothing and status 1 when none came.
wait_for_window() {
  local name=$1 seconds=${2:-60} window deadline
  deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    window=$(xdotool search --onlyvisible --name "$name" 2>/dev/null | head -n 1) || true
    if [[ -n $window ]]; then
      echo "$window"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits for up to SECONDS (default 20) until no mapped window matches name.
wait_for_no_window() {
  local name=$1 seconds=${2:-20} deadline
  deadline=$((SECONDS + seconds))
  while ((SECONDS < deadline)); do
    xdotool search --onlyvisible --name "$name" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
