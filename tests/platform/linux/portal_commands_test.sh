#!/usr/bin/env bash
# portal_commands_test.sh MAVU PORTAL: `mavu --console` in a Wayland session (WAYLAND_DISPLAY
# set, no X display) sends its key, text and wheel commands to the desktop's RemoteDesktop
# portal: the stand-in PORTAL on a private session bus records what it is sent. One row a
# case: the desktop, how the portal behaves, the phrases typed, the calls the portal must have
# been sent (in order, after the session's start), and a line the log must hold exactly once.
set -u
mavu=$1
portal=$2
dir=$(mktemp -d)
bus_pid=
portal_pid=
cleanup() {
    [ -n "$portal_pid" ] && kill "$portal_pid" 2>/dev/null
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir" || exit 1
touch loading.png Mavu_logo.png Mavu_logo.ico microphone.png
mkdir -p services home
cat >session.conf <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$dir/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file=session.conf --nofork --nopidfile --print-address=1 >bus.txt 2>/dev/null &
bus_pid=$!
for _ in $(seq 100); do [ -s bus.txt ] && break; sleep 0.05; done
address=$(head -n1 bus.txt)
[ -n "$address" ] || { echo "dbus-daemon did not start"; exit 1; }

k() { printf 'keycode\t%s\t%s\n' "$1" "$2"; }        # k CODE STATE
chord() {                                            # chord CODE...: pressed, then released
    local c
    for c in "$@"; do k "$c" 1; done
    for ((i = $#; i >= 1; i--)); do k "${!i}" 0; done
}
typed() {                                            # typed TEXT: keysyms pressed and released
    local text=$1 i sym
    for ((i = 0; i < ${#text}; i++)); do
        sym=$(printf '%d' "'${text:i:1}")
        printf 'keysym\t%s\t1\nkeysym\t%s\t0\n' "$sym" "$sym"
    done
}
axis() {                                             # axis STEPS COUNT
    for ((i = 0; i < $2; i++)); do printf 'axis\t0\t%s\n' "$1"; done
}

asking='the desktop may ask you once to allow remote control, which key commands, typing and scrolling need'
off='; key commands, typing, scrolling and pointer moves are off until Mavu is started again'
fail=0
# run NAME DESKTOP MODE IMPLEMENTATION LOG_LINE PHRASE...: the expected calls on standard input.
run() {
    local name=$1 desktop=$2 mode=$3 implementation=$4 log_line=$5
    shift 5
    cat >"$name.expected"
    rm -f mavu_logs.log
    portal_pid=
    if [ "$mode" != missing ]; then
        DBUS_SESSION_BUS_ADDRESS=$address "$portal" "$mode" $implementation >"$name.calls" &
        portal_pid=$!
        for _ in $(seq 100); do grep -qx ready "$name.calls" 2>/dev/null && break; sleep 0.05; done
    fi
    # The phrases one at a time, so that each command's workers have started before the next.
    for phrase in "$@"; do printf '%s\n' "$phrase"; sleep 0.6; done |
        env -u DISPLAY WAYLAND_DISPLAY=wayland-mavu-test XDG_SESSION_TYPE=wayland \
            XDG_CURRENT_DESKTOP="$desktop" DBUS_SESSION_BUS_ADDRESS="$address" \
            HOME="$dir/home" XDG_DATA_HOME="$dir/home/share" XDG_CONFIG_HOME="$dir/home/config" \
            timeout 60 "$mavu" --console >"$name.out" 2>"$name.err"
    local status=$?
    if [ -n "$portal_pid" ]; then
        kill "$portal_pid" 2>/dev/null
        wait "$portal_pid" 2>/dev/null
    fi
    touch "$name.calls"
    # What came after the session's start, up to the program's own closing of it; a scroll
    # worker still running adds steps of its own.
    sed -n '/^start$/,$p' "$name.calls" | sed '1d' | grep -vx close |
        head -n "$(wc -l <"$name.expected")" >"$name.got"
    local bad=0
    [ $status -eq 0 ] || { echo "$name: mavu --console exited with $status"; bad=1; }
    cmp -s "$name.expected" "$name.got" || {
        echo "$name: the portal was sent"
        diff "$name.expected" "$name.got"
        bad=1
    }
    if [ "$mode" != missing ]; then
        [ "$(grep -cxF -- "Mavu: keyboard and mouse: $asking" "$name.err")" = 1 ] ||
            { echo "$name: the terminal was not told once that the desktop may ask"; bad=1; }
    fi
    [ "$(grep -cF -- " $log_line" mavu_logs.log)" = 1 ] ||
        { echo "$name: not once in the log: $log_line"; bad=1; }
    if [ $bad -ne 0 ]; then
        echo "--- $name: output"; cat "$name.out"; echo "--- log"; cat mavu_logs.log
        fail=1
    fi
}

started='INFO keyboard and mouse: the desktop allowed remote control (keyboard and pointer)'
# ctrl + c, then "win" + "l" and "win" + "ctrl" + "left" as GNOME has them.
{ chord 29 46; chord 125 38; chord 29 56 105; } |
    run gnome_chords GNOME allow "" "$started" "Mavu copy" "Mavu lock device" \
        "Mavu switch to the left virtual desktop"
# KDE Plasma: the virtual desktop chord is its own, "win" + "ctrl" + "left".
chord 125 29 105 | run kde_chords KDE allow kde "$started" \
    "Mavu switch to the left virtual desktop"
typed " hello world" | run writing GNOME allow "" "$started" "Mavu write hello world"
# Every step of a scroll worker turns the wheel three notches down: one portal step each on
# GNOME, ten on KDE Plasma.
axis 1 6 | run scroll_gnome GNOME allow "" "$started" "Mavu start page scrolling"
axis 10 6 | run scroll_kde KDE allow kde "$started" "Mavu start page scrolling"
# Refused, or no portal at all: said once, and the assistant carries on.
: | run refused GNOME refuse "" \
    "WARNING keyboard and mouse: remote control was not allowed on the desktop's dialog$off" \
    "Mavu copy" "Mavu lock device" "Mavu say still here"
grep -Fxq 'Mavu:  still here' refused.out || { echo "refused: no reply after the refusal"; fail=1; }
: | run missing GNOME missing "" \
    "WARNING keyboard and mouse: the desktop offers no remote desktop portal on the session bus" \
    "Mavu copy" "Mavu say still here"
grep -Fxq 'Mavu:  still here' missing.out || { echo "missing: no reply without a portal"; fail=1; }
exit $fail
