#!/usr/bin/env bash
# wayland_kwin_test.sh DRIVE WINDOW: the program's portal input on a real Wayland desktop. A
# headless KWin with KDE's portal runs on a private session bus with a private XDG_RUNTIME_DIR;
# WINDOW, a full-screen Qt window, records the events it receives; DRIVE sends chords, text,
# the wheel and motion through the RemoteDesktop portal, which KDE's portal grants to an
# ordinary program without asking. Exits 77 (skipped) when KWin or KDE's portal is missing.
set -u
drive=$1
window=$2
kwin=$(command -v kwin_wayland)
if [ -z "$kwin" ] || [ ! -x /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde ] ||
    [ ! -x /usr/libexec/xdg-desktop-portal ]; then
    echo "skipped: needs kwin-wayland, xdg-desktop-portal-kde and qtwayland5 (scripts/packages-wayland.txt)"
    exit 77
fi

if [ "${1:-}" != --inside ]; then
    dir=$(mktemp -d)
    # The document portal lets go of its folder in the runtime folder a moment after the bus.
    trap 'rm -rf "$dir" 2>/dev/null || { sleep 1; rm -rf "$dir"; }' EXIT
    # The installed binary carries a file capability (cap_sys_resource) that a container
    # refuses to grant; a copy has none and runs the same.
    cp "$kwin" "$dir/kwin_wayland"
    mkdir -m 0700 "$dir/runtime" "$dir/config"
    # The portal services are started by the bus and inherit its environment: set it first.
    env -u DISPLAY XDG_RUNTIME_DIR="$dir/runtime" XDG_CONFIG_HOME="$dir/config" \
        XDG_CURRENT_DESKTOP=KDE QT_QPA_PLATFORM=wayland KWIN_COMPOSE=Q WAYLAND_DISPLAY=mavu-test \
        timeout 90 dbus-run-session -- "$0" --inside "$dir" "$drive" "$window" 2>"$dir/stderr.txt"
    status=$?
    [ $status -eq 0 ] || { echo "--- compositor, portal and drive errors"; tail -40 "$dir/stderr.txt"; }
    exit $status
fi

dir=$2
drive=$3
window=$4
kwin_pid=
window_pid=
cleanup() {
    [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null
    [ -n "$kwin_pid" ] && kill "$kwin_pid" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT
cd "$dir" || exit 1
"$dir/kwin_wayland" --virtual --width 1024 --height 768 --socket mavu-test --no-lockscreen \
    --no-global-shortcuts >kwin.txt 2>&1 &
kwin_pid=$!
for _ in $(seq 200); do [ -S runtime/mavu-test ] && break; sleep 0.05; done
[ -S runtime/mavu-test ] || { echo "KWin did not open its socket"; cat kwin.txt; exit 1; }
"$window" >window.txt &
window_pid=$!
for _ in $(seq 200); do grep -qx ready window.txt && break; sleep 0.05; done
grep -qx ready window.txt || { echo "the test window got no keyboard focus"; exit 1; }

# The commands, and what the window must receive: keys as "key TEXT(hex) QT_KEY(hex) MODS".
printf '%s\n' "type aB1 ~" "hotkey ctrl a" "press enter" "type é" "scroll -1" "scroll 2" \
    "move 40 30 0.05" "wait 0.3" | "$drive" >drive.txt
status=$?
sleep 0.3
fail=0
[ $status -eq 0 ] || { echo "the drive failed with $status"; fail=1; }
[ "$(grep -cx ok drive.txt)" = 8 ] || { echo "not every command was taken:"; cat drive.txt; fail=1; }
tab=$'\t'
{
    printf 'key\t61\t41\t\n'            # a
    printf 'key\t\t1000020\ts\n'        # Shift, which the desktop adds for B
    printf 'key\t42\t42\ts\n'           # B
    printf 'key\t31\t31\t\n'            # 1
    printf 'key\t20\t20\t\n'            # space
    printf 'key\t\t1000020\ts\n'
    printf 'key\t7e\t7e\ts\n'           # ~
    printf 'key\t\t1000021\tc\n'        # Ctrl
    printf 'key\t01\t41\tc\n'           # Ctrl+A
    printf 'key\t0d\t1000004\t\n'       # Return; é is not on the US layout and never arrives
    printf 'wheel\t-120\nwheel\t120\nwheel\t120\n'
} >expected.txt
grep -v -e '^motion' -e '^ready$' window.txt >got.txt
cmp -s expected.txt got.txt || { echo "the window received:"; diff expected.txt got.txt; fail=1; }
# The pointer starts where the desktop put it: the moves must add up to 40, 30 from there, in
# five steps of 8, 6.
mapfile -t moves < <(grep '^motion' window.txt)
if [ ${#moves[@]} -ne 5 ]; then
    echo "expected 5 pointer moves, got ${#moves[@]}: ${moves[*]}"
    fail=1
else
    IFS=$tab read -r _ x0 y0 <<<"${moves[0]}"
    IFS=$tab read -r _ x4 y4 <<<"${moves[4]}"
    [ $((x4 - x0)) -eq 32 ] && [ $((y4 - y0)) -eq 24 ] ||
        { echo "the pointer moved from $x0,$y0 to $x4,$y4"; fail=1; }
fi
[ $fail -eq 0 ] || { echo "--- window"; cat window.txt; }
exit $fail
