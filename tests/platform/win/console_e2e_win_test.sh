#!/usr/bin/env bash
# console_e2e_win_test.sh EMULATOR MAVU ECHO WINDOW_TEXT: `mavu.exe --console --recogniser
# typed` end to end under wine (the emulator): typed phrases answered in text, the missing
# speech reported once, the three shortcuts written, "Mavu write hello world" typed into a
# Notepad window, and a web address opened through the shell's handler, here the stand-in ECHO
# registered for http and https. WINDOW_TEXT reads Notepad's page back.
set -u
emulator=$1
mavu=$2
echo_exe=$3
window_text=$4
work=$(mktemp -d)
notepad_pid=
cleanup() {
  [ -n "$notepad_pid" ] && kill "$notepad_pid" 2>/dev/null
  $emulator reg delete 'HKCR\http\shell\open\command' /f >/dev/null 2>&1
  $emulator reg delete 'HKCR\https\shell\open\command' /f >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "console end to end: $*"
  for f in out.txt err.txt mavu_logs.log; do
    [ -f "$work/$f" ] && { echo "--- $f"; tr -d '\r' <"$work/$f"; }
  done
  exit 1
}
[ -n "${WINEPREFIX:-}" ] || fail "WINEPREFIX is not set (run under scripts/test_windows.sh)"
profile=$WINEPREFIX/drive_c/users/$(id -un)
cd "$work" || exit 1
touch loading.png Mavu_logo.png Mavu_logo.ico microphone.png

# The stand-in browser writes each address it is given to opened.txt.
handler="\"$(winepath -w "$echo_exe")\" \"%1\""
for scheme in http https; do
  $emulator reg add "HKCR\\$scheme\\shell\\open\\command" /ve /d "$handler" /f >/dev/null 2>&1 ||
    fail "cannot register the stand-in browser"
done
export MAVU_ECHO_FILE
MAVU_ECHO_FILE=$(winepath -w "$work/opened.txt")

# The desktop shortcut is written only to a desktop that holds another file.
mkdir -p "$profile/Desktop"
touch "$profile/Desktop/mavu-e2e-other.txt"
programs="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
# Windows names it Startup, wine StartUp; either is the same folder to Windows programs.
startup=$(find "$programs" -maxdepth 1 -iname startup | head -n1)
[ -n "$startup" ] || fail "the prefix has no Startup folder"
links=("$profile/Desktop" "$programs" "$startup")
for d in "${links[@]}"; do rm -f "$d/Mavu - Dozev Zavar Zavodedir.lnk"; done

$emulator notepad >/dev/null 2>&1 &
notepad_pid=$!
deadline=$((SECONDS + 60))
until $emulator "$window_text" Notepad >/dev/null 2>&1; do
  [ $SECONDS -ge $deadline ] && fail "Notepad's window did not appear"
  sleep 0.5
done

# Each phrase waits for the one before to be done; the end of the input ends the program.
{
  sleep 3
  printf '%s\r\n' 'Mavu write hello world'
  sleep 3
  printf '%s\r\n' 'say it again'
  sleep 1
  printf '%s\r\n' 'Mavu open example.com'
  sleep 4
} | timeout 90 $emulator "$mavu" --console --recogniser typed >out.txt 2>err.txt
status=$?
rm -f "$profile/Desktop/mavu-e2e-other.txt"
[ $status -eq 0 ] || fail "mavu exited with $status"
tr -d '\r' <out.txt >replies.txt
for line in 'Mavu: I wrote it' 'Mavu:  again' 'Mavu: Opening example.com'; do
  grep -Fxq -- "$line" replies.txt || fail "missing reply: $line"
done
[ "$(grep -c 'WARNING speech: ' mavu_logs.log)" = 1 ] ||
  fail "the missing speech engine is not reported exactly once"

page=$($emulator "$window_text" Notepad | tr -d '\r')
[ "$page" = " hello world" ] || fail "Notepad holds '$page', not ' hello world'"

grep -aq 'https://example.com' opened.txt 2>/dev/null ||
  fail "the stand-in browser was not given https://example.com ($(cat opened.txt 2>/dev/null))"

for d in "${links[@]}"; do
  link="$d/Mavu - Dozev Zavar Zavodedir.lnk"
  [ -f "$link" ] || fail "no shortcut $link"
  # The target is the running mavu.exe, kept in the link as a wide string.
  iconv -f UTF-16LE -t UTF-8 "$link" 2>/dev/null | grep -aq "$(basename "$mavu")" ||
    grep -aq "$(basename "$mavu")" "$link" || fail "the shortcut $link does not start mavu.exe"
  rm -f "$link"
done
echo "console end to end: replies, speech reported once, three shortcuts, Notepad typed into, address opened"
