#!/usr/bin/env bash
# install_test.sh BUILD: `cmake --install` into a DESTDIR puts the program, its pictures, alarm
# sounds, menu entry and icon in their standard places, the installed program finds its
# pictures when the folder it starts in has none, and `cpack -G DEB` makes a package that holds
# the same files.
set -u
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

DESTDIR=$work/root cmake --install "$build" --prefix /usr >"$work/install.txt" 2>&1 ||
  { cat "$work/install.txt"; fail "cmake --install failed"; }
root=$work/root/usr
expected=(
  bin/mavu bin/unitconv
  share/mavu/loading.png share/mavu/Mavu_logo.png share/mavu/Mavu_logo.ico share/mavu/microphone.png
  share/applications/mavu.desktop share/icons/hicolor/256x256/apps/mavu.png
)
# The alarm sounds, where the audio backend is built: the build tree has them where the
# installed tree must.
for sound in "$build"/share/mavu/sounds/*.wav; do
  [ -e "$sound" ] && expected+=("share/mavu/sounds/$(basename "$sound")")
done
# The libcurl exchange, opened by the program at its first request from ../lib/mavu.
[ -e "$build/lib/mavu/libmavu_http_curl.so" ] && expected+=(lib/mavu/libmavu_http_curl.so)
# The offline recogniser, opened from there when it is first used, and the audio backends.
[ -e "$build/lib/mavu/libmavu_sphinx.so" ] && expected+=(lib/mavu/libmavu_sphinx.so)
[ -e "$build/lib/mavu/libmavu_audio.so" ] && expected+=(lib/mavu/libmavu_audio.so)
for f in "${expected[@]}"; do [ -s "$root/$f" ] || fail "not installed: $f"; done
[ -x "$root/bin/mavu" ] || fail "bin/mavu is not executable"
grep -qx 'Exec=mavu' "$root/share/applications/mavu.desktop" || fail "the menu entry does not start mavu"
grep -qx 'Icon=mavu' "$root/share/applications/mavu.desktop" || fail "the menu entry has no icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/share/applications/mavu.desktop" || fail "the menu entry is not valid"
fi

# Started from a folder without pictures (as from a menu), the installed program finds them in
# its data folder: no warning about a missing picture.
mkdir "$work/home"
(cd "$work/home" && printf 'hello\n' | env -u DISPLAY DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
  PULSE_SERVER=unix:/nonexistent timeout 30 "$root/bin/mavu" --console >out.txt 2>&1) ||
  fail "the installed mavu --console failed: $(cat "$work/home/out.txt")"
grep -q "You don't have all required files" "$work/home/out.txt" &&
  fail "the installed program did not find its pictures: $(cat "$work/home/out.txt")"

# The installed program opens its offline recogniser's module: it builds the command model.
if [ -e "$build/lib/mavu/libmavu_sphinx.so" ]; then
  (cd "$work/home" && HOME="$work/home" XDG_CACHE_HOME="$work/home/cache" timeout 60 \
    "$root/bin/mavu" --build-language-model >model.txt 2>&1) ||
    fail "the installed mavu could not build the command model: $(cat "$work/home/model.txt")"
fi

# The Debian package from the same rules.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >cpack.txt 2>&1) ||
  { cat "$work/cpack.txt"; fail "cpack -G DEB failed"; }
deb=$(ls "$work"/deb/*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || fail "no .deb was made"
dpkg-deb -c "$deb" >"$work/contents.txt" || fail "dpkg-deb cannot read the package"
for f in "${expected[@]}"; do
  grep -q " \./usr/$f\$" "$work/contents.txt" || fail "not in the package: $f"
done
dpkg-deb -f "$deb" Package | grep -qx mavu || fail "the package is not named mavu"
if [ -e "$build/lib/mavu/libmavu_http_curl.so" ]; then
  dpkg-deb -f "$deb" Depends | grep -q libcurl || fail "the package does not depend on libcurl"
fi
if [ -e "$build/lib/mavu/libmavu_audio.so" ]; then
  dpkg-deb -f "$deb" Depends | grep -q libpulse || fail "the package does not depend on libpulse"
fi
if [ -e "$build/lib/mavu/libmavu_sphinx.so" ]; then
  dpkg-deb -f "$deb" Depends | grep -q libpocketsphinx ||
    fail "the package does not depend on pocketsphinx"
fi
echo "install: ${#expected[@]} files in place and in $(basename "$deb")"
