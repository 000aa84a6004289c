#!/usr/bin/env bash
# installer_win_test.sh EMULATOR CPACK BUILD: builds the Windows installer from the build folder
# with CPack's NSIS generator, installs it silently under wine (the emulator) into the test
# prefix, checks the programs, the pictures, the Start-menu entry and the programs-list entry,
# runs the installed mavu.exe in its installation folder as the Start-menu entry does (its log
# must land in the user's own folder) and in another folder, then uninstalls silently and
# checks that nothing is left.
set -u
emulator=$1
cpack=$2
build=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "installer: $*"
  exit 1
}
[ -n "${WINEPREFIX:-}" ] || fail "WINEPREFIX is not set (run under scripts/test_windows.sh)"
drive_c=$WINEPREFIX/drive_c
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mavu'

"$cpack" -G NSIS -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack -G NSIS failed"; }
installer=$(find "$work/package" -maxdepth 1 -name 'mavu-*-win64.exe' | head -n1)
[ -n "$installer" ] || fail "no installer in $work/package"

timeout 120 $emulator "$installer" /S || fail "the silent install failed ($?)"
dir=$drive_c/Program\ Files/Mavu
for f in bin/mavu.exe bin/unitconv.exe share/mavu/Mavu_logo.ico share/mavu/Mavu_logo.png \
  share/mavu/loading.png share/mavu/microphone.png Uninstall.exe; do
  [ -f "$dir/$f" ] || fail "not installed: $f"
done
link=$(find "$drive_c" -path '*Start Menu/Programs/Mavu/Mavu.lnk' | head -n1)
[ -n "$link" ] || fail "no Start-menu entry Mavu\\Mavu.lnk"
$emulator reg query "$key" >/dev/null 2>&1 || fail "no entry in the programs list ($key)"

# The Start-menu entry starts the program in its installation folder, which is not the user's
# to write: the program moves to the user's own folder (%LOCALAPPDATA%\Mavu, made when missing),
# keeps its log there and still finds its pictures in share\mavu.
users=$($emulator cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
[ -n "$users" ] && [ "$users" != "%LOCALAPPDATA%" ] || fail "wine gives no %LOCALAPPDATA%"
own=$($emulator winepath -u "$users\\Mavu" 2>/dev/null)
[ -n "$own" ] || fail "no Unix path for $users\\Mavu"
rm -rf "$own"
(cd "$dir" && printf 'Mavu say installed\r\n' |
  timeout 60 $emulator "$dir/bin/mavu.exe" --console >"$work/out.txt" 2>&1)
tr -d '\r' <"$work/out.txt" | grep -Fxq 'Mavu:  installed' ||
  { cat "$work/out.txt"; fail "the installed mavu.exe did not answer"; }
grep -q "You don't have Mavu" "$work/out.txt" &&
  { cat "$work/out.txt"; fail "the installed mavu.exe did not find its pictures"; }
[ -s "$own/mavu_logs.log" ] ||
  { cat "$work/out.txt"; fail "no log file in the user's folder $own"; }
grep -q 'installed' "$own/mavu_logs.log" ||
  { cat "$own/mavu_logs.log"; fail "the log in $own does not hold the phrase"; }
[ ! -e "$dir/mavu_logs.log" ] && [ ! -e "$dir/bin/mavu_logs.log" ] ||
  fail "the log file was written into the installation folder"
grep -q "Cannot leave the installation folder" "$work/out.txt" &&
  { cat "$work/out.txt"; fail "the program did not move to the user's folder"; }

# Started anywhere else, it stays there: the log is where the user started it.
mkdir -p "$work/run"
(cd "$work/run" && printf 'Mavu say elsewhere\r\n' |
  timeout 60 $emulator "$dir/bin/mavu.exe" --console >"$work/out2.txt" 2>&1)
grep -q 'elsewhere' "$work/run/mavu_logs.log" 2>/dev/null ||
  { cat "$work/out2.txt"; fail "started in another folder, the log was not written there"; }

# The uninstaller copies itself away and goes on in the background: wait for its work.
timeout 120 $emulator "$dir/Uninstall.exe" /S || fail "the silent uninstall failed ($?)"
deadline=$((SECONDS + 60))
while [ -e "$dir/bin/mavu.exe" ] || [ -e "$link" ]; do
  [ $SECONDS -ge $deadline ] && fail "the uninstaller left $(find "$dir" "$link" 2>/dev/null)"
  sleep 0.5
done
[ ! -e "$dir" ] || fail "the uninstaller left the folder: $(find "$dir")"
$emulator reg query "$key" >/dev/null 2>&1 && fail "the programs-list entry is still there"
echo "installer: built, installed (programs, pictures, Start-menu entry) and uninstalled cleanly"
