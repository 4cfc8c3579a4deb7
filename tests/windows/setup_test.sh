#!/usr/bin/env bash
# The setup program and the zip as a Windows user takes them, under Wine in a
# prefix of their own (where everyone is an administrator):
# - an install for the current user with ruziduz-cli on PATH: the user's
#   folder, Start menu, uninstall entry and PATH; a settings file and a store
#   put in place, then an upgrade (the setup run again with no mode) into
#   the same install that leaves them byte for byte;
# - beside it an install for all users, on the system PATH: the installed
#   command's --version and a harvest, the Start-menu and "Apps & features"
#   entries, the icon and version resource of each program and the icon of
#   the setup and uninstall programs; a reinstall that adds no second PATH
#   entry;
# - each uninstall, which takes out its own install alone, leaves every
#   other PATH entry as it was, byte for byte (one of them a folder whose
#   name begins with ours), and the settings and store;
# - an install over a PATH that already names the folder in other letters,
#   which it leaves alone; both modes at once, which is refused;
# - the zip unpacked into a folder with a Chinese name, run from there,
#   writing a file with a Chinese name;
# - the setup program's size, which stays under ten megabytes.
# Usage: setup_test.sh SETUP ZIP LINUX_BIN WINE_RUN WINDOW_BUILT(yes|no) VERSION WINEPREFIX
set -euo pipefail
setup=$1 zip=$2 linux_bin=$3 wine_run=$4 window_built=$5 version=$6
export RUZIDUZ_WINEPREFIX=$7
. "$(dirname "$0")/sample_service.sh"
start_sample_service "$linux_bin"
cd "$WORK"

failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}
wine_do() { "$wine_run" "$@"; }
# Waits for every process of the prefix (the uninstaller runs on from a copy
# of itself after the first one exits).
wine_wait() { WINEPREFIX=$RUZIDUZ_WINEPREFIX wineserver -w; }

drive_c=$RUZIDUZ_WINEPREFIX/drive_c
# A Windows folder on drive C: as a path here.
unix_path() {
  local path=${1#?:\\}
  printf '%s/%s\n' "$drive_c" "${path//\\//}"
}
# The folder an environment variable of the Windows side names.
windows_folder() { wine_do cmd /c echo "%$1%" | tr -d '\r'; }

# A registry value as stored, unexpanded; fails when there is none.
reg_value() {
  local out
  out=$(wine_do reg query "$1" /v "$2" 2>/dev/null | tr -d '\r') || return 1
  sed -n "s/^ *$2 *REG_[A-Z_]* *//p" <<<"$out"
}
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\ruziduz'
system_environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
user_environment='HKCU\Environment'
start_menu='Microsoft\Windows\Start Menu\Programs\ruziduz.lnk'

all_folder='C:\Program Files\ruziduz'
all_key="HKLM\\$uninstall_key"
all_menu=$(unix_path "$(windows_folder ProgramData)\\$start_menu")
user_folder="$(windows_folder LOCALAPPDATA)\\Programs\\ruziduz"
user_key="HKCU\\$uninstall_key"
user_menu=$(unix_path "$(windows_folder APPDATA)\\$start_menu")
settings=$(unix_path "$(windows_folder APPDATA)\\ruziduz\\ruziduz.conf")
store=$(unix_path "$(windows_folder LOCALAPPDATA)\\ruziduz\\harvest.db")

system_path() { reg_value "$system_environment" Path; }
set_system_path() {
  wine_do reg add "$system_environment" /v Path /t REG_EXPAND_SZ /d "$1" /f >/dev/null
}
# The prefix is kept between runs: its own PATH goes back at the end, and the
# user's PATH, settings and store start absent, as in a fresh account.
original_path=$(system_path)
rm -f "$settings" "$store"
trap 'set_system_path "$original_path"; kill $SERVICE_PID 2>/dev/null; wait $SERVICE_PID 2>/dev/null; rm -rf "$WORK"' EXIT
wine_do reg delete "$user_environment" /v Path /f >/dev/null 2>&1 || true
other_path='%SystemRoot%\system32;%SystemRoot%;C:\Program Files\ruziduz-portable\bin'
set_system_path "$other_path"

printf 'b.com\nx.cn\n' >domains.txt
"$linux_bin/ruziduz-cli" -q --no-db --tsv domains.txt >expected.tsv

programs=(ruziduz-cli)
[[ $window_built == no ]] || programs+=(ruziduz)

# check_installed NAME FOLDER KEY MENU: the programs, the uninstall entry
# (version, folder, an icon that exists) and the Start-menu entry of one
# install.
check_installed() {
  local name=$1 folder=$2 key=$3 menu=$4 program icon
  for program in "${programs[@]}" uninstall; do
    [[ -f $(unix_path "$folder\\$program.exe") ]] || fail "$name: no $program.exe in $folder"
  done
  [[ $(reg_value "$key" DisplayVersion) == "$version" ]] || fail "$name: no $key with the version"
  [[ $(reg_value "$key" InstallLocation) == "$folder" ]] || fail "$name: $key names another folder"
  icon=$(reg_value "$key" DisplayIcon) || true
  [[ -n $icon && -f $(unix_path "$icon") ]] || fail "$name: the entry's icon \"$icon\" is no file"
  [[ $window_built == no || -f $menu ]] || fail "$name: no Start-menu entry $menu"
}
# check_removed NAME FOLDER KEY MENU
check_removed() {
  [[ ! -e $(unix_path "$2") ]] || fail "$1: the uninstall left $(ls "$(unix_path "$2")")"
  ! wine_do reg query "$3" >/dev/null 2>&1 || fail "$1: the uninstall left $3"
  [[ ! -e $4 ]] || fail "$1: the uninstall left the Start-menu entry"
}

# For the current user: the user's folder, Start menu, entry and PATH, and
# nothing for all users.
wine_do "$setup" /S /CURRENTUSER /PATH
wine_wait
check_installed "current user" "$user_folder" "$user_key" "$user_menu"
[[ $(reg_value "$user_environment" Path) == "$user_folder" ]] ||
  fail "/CURRENTUSER /PATH made the user's PATH \"$(reg_value "$user_environment" Path)\""
[[ $(system_path) == "$other_path" ]] || fail "/CURRENTUSER changed the system PATH to \"$(system_path)\""
[[ ! -e $(unix_path "$all_folder") ]] || fail "/CURRENTUSER installed into $all_folder"

# Run again with no mode, the setup upgrades that install (a program taken
# away comes back) and keeps the user's settings and store, byte for byte.
mkdir -p "$(dirname "$settings")" "$(dirname "$store")"
printf '# 设置\r\n[fetch]\r\nretries = 2\r\n' >"$settings"
{
  printf 'SQLite format 3\0'
  seq 1000
} >"$store"
cp "$settings" settings.before
cp "$store" store.before
rm "$(unix_path "$user_folder\\ruziduz-cli.exe")"
wine_do "$setup" /S /PATH
wine_wait
check_installed "current-user upgrade" "$user_folder" "$user_key" "$user_menu"
[[ ! -e $(unix_path "$all_folder") ]] || fail "the current user's upgrade installed into $all_folder"
[[ $(reg_value "$user_environment" Path) == "$user_folder" ]] ||
  fail "the upgrade made the user's PATH \"$(reg_value "$user_environment" Path)\""
cmp -s settings.before "$settings" || fail "the upgrade changed the settings file"
cmp -s store.before "$store" || fail "the upgrade changed the store"

# For all users beside it, ruziduz-cli on the system PATH.
wine_do "$setup" /S /ALLUSERS /PATH
wine_wait
check_installed "all users" "$all_folder" "$all_key" "$all_menu"
installed_cli="$all_folder\\ruziduz-cli.exe"
[[ $(wine_do "$installed_cli" --version) == *"$version"* ]] || fail "the installed --version"
wine_do "$installed_cli" -q --no-db --tsv domains.txt >installed.tsv || fail "the installed harvest"
cmp -s expected.tsv installed.tsv || fail "the installed harvest differs from the Linux one"
[[ $(system_path) == "$other_path;$all_folder" ]] ||
  fail "/PATH made PATH \"$(system_path)\", not the other entries and the folder"
[[ $(reg_value "$user_environment" Path) == "$user_folder" ]] ||
  fail "/ALLUSERS changed the user's PATH to \"$(reg_value "$user_environment" Path)\""

# Every program shows the icon of the setup program, which is ours and not
# NSIS's own; each program has a version resource with the version.
wrestool -x --type=14 -o setup.ico "$setup" || fail "the setup program has no icon"
for program in "${programs[@]}" uninstall; do
  exe=$(unix_path "$all_folder\\$program.exe")
  wrestool -x --type=14 -o "$program.ico" "$exe" && cmp -s setup.ico "$program.ico" ||
    fail "$program.exe has not the setup program's icon"
done
[[ $(icotool -l setup.ico | grep -c -- '--width=256') == 1 ]] || fail "the icon has no 256-pixel image"
for program in "${programs[@]}"; do
  wrestool -x --raw --type=16 "$(unix_path "$all_folder\\$program.exe")" | tr -d '\0' |
    grep -aq "ProductVersion$version" || fail "$program.exe has no version resource with $version"
done

# With both installs there, an administrator's setup with no mode is for all
# users: the folder goes on the system PATH once.
wine_do "$setup" /S /PATH
wine_wait
[[ $(system_path) == "$other_path;$all_folder" ]] || fail "a reinstall made PATH \"$(system_path)\""

# Each uninstall takes out its own install alone; neither touches the
# settings or the store.
wine_do "$user_folder\\uninstall.exe" /S
wine_wait
check_removed "current user" "$user_folder" "$user_key" "$user_menu"
! reg_value "$user_environment" Path >/dev/null ||
  fail "the uninstall left the user's PATH \"$(reg_value "$user_environment" Path)\""
check_installed "all users after the current user's uninstall" "$all_folder" "$all_key" "$all_menu"
[[ $(system_path) == "$other_path;$all_folder" ]] ||
  fail "the current user's uninstall changed the system PATH to \"$(system_path)\""

wine_do "$all_folder\\uninstall.exe" /S
wine_wait
check_removed "all users" "$all_folder" "$all_key" "$all_menu"
[[ $(system_path) == "$other_path" ]] ||
  fail "the uninstall made PATH \"$(system_path)\", not \"$other_path\""
cmp -s settings.before "$settings" && cmp -s store.before "$store" ||
  fail "an uninstall changed the settings file or the store"
rm "$settings" "$store"

# The folder already in PATH, in other letters and with a trailing "\": not
# added again, and not ours to take out. Alone, an administrator's setup
# with no mode is for all users.
named_path='C:\windows;c:\PROGRAM FILES\Ruziduz\;%SystemRoot%'
set_system_path "$named_path"
wine_do "$setup" /S /PATH
wine_wait
check_installed "all users by default" "$all_folder" "$all_key" "$all_menu"
[[ $(system_path) == "$named_path" ]] || fail "/PATH over the folder in PATH made \"$(system_path)\""
wine_do "$all_folder\\uninstall.exe" /S
wine_wait
[[ $(system_path) == "$named_path" ]] ||
  fail "the uninstall took out an entry it did not add: \"$(system_path)\""

status=0
wine_do "$setup" /S /ALLUSERS /CURRENTUSER || status=$?
wine_wait
[[ $status == 2 && ! -e $(unix_path "$all_folder") && ! -e $(unix_path "$user_folder") ]] ||
  fail "both modes at once gave exit status $status or installed"

# The zip runs from any folder, names in UTF-8 included.
mkdir 便携
(cd 便携 && cmake -E tar xf "$zip")
portable=(便携/ruziduz-"$version"/ruziduz-cli.exe)
[[ -f ${portable[0]} ]] || fail "the zip holds no ruziduz-cli.exe"
[[ $(wine_do "${portable[0]}" --version) == *"$version"* ]] || fail "the zip's --version"
wine_do "${portable[0]}" -q --no-db --tsv -o 关键词.tsv domains.txt || fail "the zip's harvest"
cmp -s expected.tsv 关键词.tsv || fail "the zip's harvest into 关键词.tsv differs from the Linux one"

setup_bytes=$(stat -c %s "$setup")
((setup_bytes < 10 * 1000 * 1000)) || fail "the setup program has grown to $setup_bytes bytes"
echo "setup $setup_bytes bytes, zip $(stat -c %s "$zip") bytes"
exit $failed
