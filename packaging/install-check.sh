#!/usr/bin/env bash
# The install test of the Debian package, in a clean Debian 12 chroot:
#
#   bash packaging/install-check.sh BUILD_DIR
#
# BUILD_DIR holds ruziduz_*.deb (from `./dev package`) and the sample service
# (bin/sample-service, built from tools/sample-service). The script
#   0. checks that the package holds our files only, nothing of the sample
#      service, tests or benchmarks;
#   1. installs it with apt-get in a fresh minbase chroot, which must pull
#      every library the programs need;
#   2. runs `ruziduz-cli --version`;
#   3. harvests two domains from the sample service, started inside the chroot;
#   4. starts the window under xvfb-run, harvests the same two domains in it
#      and takes a screenshot, copied to BUILD_DIR/install-check/window.png;
#   5. removes the package and checks that nothing of it is left in /usr.
#
# The debootstrapped system is kept as a tarball in BUILD_DIR/install-check/,
# so that later runs start from the same clean system without downloading it
# again. Needs root (chroot, mounts) and debootstrap.
set -euo pipefail

build=$(realpath "$1")
debs=("$build"/ruziduz_*.deb)
[[ -e ${debs[0]} ]] || { echo "install-check: no ruziduz_*.deb in $build; run ./dev package" >&2; exit 2; }
((${#debs[@]} == 1)) || { echo "install-check: more than one .deb in $build" >&2; exit 2; }
deb=${debs[0]}
service=$build/bin/sample-service
[[ -x $service ]] || { echo "install-check: no sample service at $service" >&2; exit 2; }

work=$build/install-check
# shellcheck source=packaging/chroot.sh
source "$(dirname "$0")/chroot.sh"

step() { printf '\n== %s\n' "$*"; }
fail() { chroot_fail "$@"; }

step "0. package contents"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\|Recommends\):/  \1:/p'
contents=$(dpkg-deb --contents "$deb" | awk '{ print $NF }' | grep -v '/$')
echo "$contents" | sed 's/^/  /'
allowed='^\./usr/(bin/ruziduz(-cli)?|share/applications/[^/]+\.desktop|share/icons/hicolor/scalable/apps/[^/]+\.svg|share/metainfo/[^/]+\.metainfo\.xml|share/man/man1/ruziduz(-cli)?\.1\.gz|share/doc/ruziduz/(copyright|changelog\.gz))$'
strays=$(echo "$contents" | grep -Ev "$allowed" || true)
[[ -z $strays ]] || fail "files that are not ours in the package: $strays"
has_cli=false
echo "$contents" | grep -qx './usr/bin/ruziduz-cli' && has_cli=true

step "1. install into a clean Debian 12"
chroot_prepare "$work"

find "$root/usr" | sed "s|^$root||" | sort >"$work/usr-before.txt"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
# Without Recommends: the Depends alone must bring every library.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  "/tmp/$(basename "$deb")" \
  >"$work/apt-install.log" 2>&1 || { tail -20 "$work/apt-install.log"; fail "apt-get install"; }
sed -n '/^The following NEW packages/,/^[0-9]* upgraded/p' "$work/apt-install.log" | sed 's/^/  /'
# Every library the programs and Qt's platform plugins load must resolve.
missing=$(in_root sh -c 'ldd /usr/bin/ruziduz* /usr/lib/*/qt6/plugins/platforms/*.so \
  /usr/lib/*/qt6/plugins/xcbglintegrations/*.so 2>/dev/null | grep "not found"' || true)
[[ -z $missing ]] || fail "unresolved libraries: $missing"
echo "  every library of the programs and Qt's platform plugins resolves"
# The window starts in Qt's offscreen platform with nothing but the package's
# dependencies installed; `timeout` ends it after two seconds (exit 124).
status=0
in_root env QT_QPA_PLATFORM=offscreen timeout 2 ruziduz >"$work/offscreen.log" 2>&1 || status=$?
((status == 124)) || { cat "$work/offscreen.log"; fail "ruziduz offscreen ended with $status before it was stopped"; }
echo "  ruziduz runs in the offscreen platform"

step "2. ruziduz-cli --version"
if $has_cli; then
  in_root ruziduz-cli --version || fail "ruziduz-cli --version"
else
  echo "  skipped: this package has no ruziduz-cli yet"
fi

step "3. harvest against the sample service"
mkdir -p "$root/opt/check"
cp "$service" "$root/opt/check/sample-service"
in_root sh -c '/opt/check/sample-service --port 0 >/opt/check/service.out 2>&1 & echo $! >/opt/check/service.pid'
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$root/opt/check/service.out")
  [[ -n $port ]] && break
  sleep 0.05
done
[[ -n $port ]] || fail "the sample service did not start: $(cat "$root/opt/check/service.out")"
proxy=http://127.0.0.1:$port
echo "  sample service on $proxy"
if $has_cli; then
  printf 'a.com\nc.com\n' | in_root env http_proxy="$proxy" ruziduz-cli -q --utf8 >"$work/harvest.txt" ||
    fail "ruziduz-cli over a.com and c.com"
  lines=$(wc -l <"$work/harvest.txt")
  echo "  ruziduz-cli over a.com and c.com: $lines keywords; the first three:"
  head -3 "$work/harvest.txt" | sed 's/^/    /'
  ((lines == 55 + 47)) || fail "expected 102 keywords (55 for a.com, 47 for c.com)"
else
  # Until the batch command is in the package, show that the service answers
  # inside the chroot as the programs reach it: as an HTTP proxy.
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends curl \
    >>"$work/apt-install.log" 2>&1 || fail "apt-get install curl"
  for domain in a.com c.com; do
    page=$(in_root curl -sS --fail -x "$proxy" "http://rank.example.com/baidu/$domain/") ||
      fail "curl through the sample service for $domain"
    links=$(grep -o 'href="http://keyword.example.com/' <<<"$page" | wc -l)
    echo "  $domain first page through the proxy: ${#page} bytes, $links keyword links"
    ((links > 0)) || fail "no keyword links on $domain's first page"
  done
fi

step "4. the window under xvfb-run"
# The X server and tools for the test, and the CJK font the package
# recommends for the window's Chinese texts.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  xvfb xauth x11-utils xdotool imagemagick fonts-wqy-microhei >>"$work/apt-install.log" 2>&1 ||
  fail "apt-get install xvfb"
cat >"$root/opt/check/screenshot.sh" <<'EOF'
# Runs inside xvfb-run: opens the window, records its window properties,
# harvests two domains in it and takes a picture of the screen once the
# completion message is up.
caption='Ruziduz网站关键词提取工具'
ruziduz >/opt/check/window.log 2>&1 &
app=$!
# find_window NAME SECONDS: the id of the first window called NAME.
find_window() {
  for _ in $(seq $(($2 * 20))); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
if ! window=$(find_window "$caption" 30); then
  echo "the window did not appear"
  cat /opt/check/window.log
  kill $app
  exit 1
fi
xprop -id "$window" WM_CLASS _NET_WM_NAME
echo "_NET_WM_ICON: $(xprop -id "$window" _NET_WM_ICON | grep -c 'Icon (') sizes"
sleep 0.5  # mapped is not yet painted and taking input
# The form's fixed layout: the domain box spans (8, 24) to (192, 454), the
# extraction button sits at (192, 56) and is 96 by 48.
xdotool mousemove --window "$window" 100 200 click 1 key ctrl+a
xdotool type --delay 20 a.com
xdotool key Return
xdotool type --delay 20 c.com
xdotool mousemove --window "$window" 240 80 click 1
# 102 keywords at 80 ms each, and nine pages.
if ! find_window '提示' 60 >/dev/null; then
  echo "no completion message within 60 s"
  import -window root /opt/check/window.png
  kill $app
  exit 1
fi
sleep 0.5  # let the message box paint
import -window root /opt/check/window.png
kill $app
wait $app 2>/dev/null
exit 0
EOF
in_root env http_proxy="$proxy" xvfb-run -a -s '-screen 0 800x600x24 -nolisten tcp' \
  sh /opt/check/screenshot.sh | sed 's/^/  /' || fail "the window under Xvfb"
cp "$root/opt/check/window.png" "$work/window.png"
echo "  screenshot: $work/window.png"
in_root sh -c 'kill $(cat /opt/check/service.pid)'

step "5. apt-get remove"
in_root dpkg -L ruziduz | sort >"$work/ours.txt"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q ruziduz >>"$work/apt-install.log" 2>&1 ||
  fail "apt-get remove"
find "$root/usr" | sed "s|^$root||" | sort >"$work/usr-after.txt"
in_root sh -c 'cat /var/lib/dpkg/info/*.list' | sort -u >"$work/owned.txt"
# What the package put in /usr and is still there, leaving out the folders
# that were there before it came or that another package owns.
left=$(comm -12 "$work/ours.txt" "$work/usr-after.txt" | comm -23 - "$work/usr-before.txt" |
  comm -23 - "$work/owned.txt")
[[ -z $left ]] || fail "left in /usr after apt-get remove: $left"
# New paths in /usr that no package lists (alternatives links, caches that
# other packages' triggers write) must not be ours either. Packages list some
# files under /lib or /bin, which /usr-merge puts under /usr.
sed -E 's#^/(lib|lib64|bin|sbin)/#/usr/&#; s#^/usr//#/usr/#' "$work/owned.txt" | sort -u >"$work/owned-usr.txt"
comm -13 "$work/usr-before.txt" "$work/usr-after.txt" | comm -23 - "$work/owned-usr.txt" \
  >"$work/unowned.txt"
! grep -qi ruziduz "$work/unowned.txt" || fail "a path of ours is left in /usr: $(grep -i ruziduz "$work/unowned.txt")"
echo "  $(wc -l <"$work/unowned.txt") new paths in /usr that no package lists (alternatives, caches;" \
  "in $work/unowned.txt): none is ours"
echo "  $(wc -l <"$work/ours.txt") paths of the package; none of its own is left in /usr"

printf '\ninstall-check: passed\n'
