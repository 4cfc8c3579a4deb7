#!/usr/bin/env bash
# The setup program and the zip as a Windows user takes them, under Wine in a
# prefix of their own: a silent install (with ruziduz-cli added to PATH), the
# installed command's --version and a harvest, the Start-menu entry and the
# "Apps & features" entry; a reinstall that adds no second PATH entry; a
# silent uninstall that leaves no file, entry or PATH part of ours and every
# other PATH entry as it was, byte for byte (one of them a folder whose name
# begins with ours); an install over a PATH that already names the folder in
# other letters, which it leaves alone; then the zip unpacked into a folder
# with a Chinese name, run from there, writing a file with a Chinese name.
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
folder="$drive_c/Program Files/ruziduz"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/ruziduz.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ruziduz'
environment_key='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
installed_cli='C:\Program Files\ruziduz\ruziduz-cli.exe'

# The system PATH as the registry holds it, unexpanded.
path_value() {
  wine_do reg query "$environment_key" /v Path 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Path *REG_[A-Z_]* *//p'
}
set_path() { wine_do reg add "$environment_key" /v Path /t REG_EXPAND_SZ /d "$1" /f >/dev/null; }
# The prefix is kept between runs: its own PATH goes back at the end.
original_path=$(path_value)
trap 'set_path "$original_path"; kill $SERVICE_PID 2>/dev/null; wait $SERVICE_PID 2>/dev/null; rm -rf "$WORK"' EXIT
user_path='%SystemRoot%\system32;%SystemRoot%;C:\Program Files\ruziduz-portable\bin'
set_path "$user_path"

printf 'b.com\nx.cn\n' >domains.txt
"$linux_bin/ruziduz-cli" -q --no-db --tsv domains.txt >expected.tsv

wine_do "$setup" /S /PATH
wine_wait
[[ -f $folder/ruziduz-cli.exe && -f $folder/uninstall.exe ]] || fail "the programs are not installed"
[[ $(wine_do "$installed_cli" --version) == *"$version"* ]] || fail "the installed --version"
wine_do "$installed_cli" -q --no-db --tsv domains.txt >installed.tsv || fail "the installed harvest"
cmp -s expected.tsv installed.tsv || fail "the installed harvest differs from the Linux one"
wine_do reg query "$uninstall_key" /v DisplayVersion 2>/dev/null | grep -q "$version" ||
  fail "no Apps & features entry with the version"
[[ $(path_value) == "$user_path;C:\Program Files\ruziduz" ]] ||
  fail "/PATH made PATH \"$(path_value)\", not the user's PATH and the folder"
wine_do "$setup" /S /PATH
wine_wait
[[ $(path_value) == "$user_path;C:\Program Files\ruziduz" ]] ||
  fail "a reinstall made PATH \"$(path_value)\""
if [[ $window_built == yes ]]; then
  [[ -f $folder/ruziduz.exe ]] || fail "the window program is not installed"
  [[ -f $start_menu ]] || fail "no Start-menu entry"
fi

wine_do 'C:\Program Files\ruziduz\uninstall.exe' /S
wine_wait
[[ ! -e $folder ]] || fail "the uninstall left $(ls "$folder")"
[[ ! -e $start_menu ]] || fail "the uninstall left the Start-menu entry"
! wine_do reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall left its registry entry"
[[ $(path_value) == "$user_path" ]] ||
  fail "the uninstall made PATH \"$(path_value)\", not \"$user_path\""

# The folder already in PATH, in other letters and with a trailing "\": not
# added again, and not ours to take out.
named_path='C:\windows;c:\PROGRAM FILES\Ruziduz\;%SystemRoot%'
set_path "$named_path"
wine_do "$setup" /S /PATH
wine_wait
[[ $(path_value) == "$named_path" ]] || fail "/PATH over the folder in PATH made \"$(path_value)\""
wine_do 'C:\Program Files\ruziduz\uninstall.exe' /S
wine_wait
[[ $(path_value) == "$named_path" ]] ||
  fail "the uninstall took out an entry it did not add: \"$(path_value)\""

# The zip runs from any folder, names in UTF-8 included.
mkdir 便携
(cd 便携 && cmake -E tar xf "$zip")
portable=(便携/ruziduz-"$version"/ruziduz-cli.exe)
[[ -f ${portable[0]} ]] || fail "the zip holds no ruziduz-cli.exe"
[[ $(wine_do "${portable[0]}" --version) == *"$version"* ]] || fail "the zip's --version"
wine_do "${portable[0]}" -q --no-db --tsv -o 关键词.tsv domains.txt || fail "the zip's harvest"
cmp -s expected.tsv 关键词.tsv || fail "the zip's harvest into 关键词.tsv differs from the Linux one"

echo "setup $(stat -c %s "$setup") bytes, zip $(stat -c %s "$zip") bytes"
exit $failed
