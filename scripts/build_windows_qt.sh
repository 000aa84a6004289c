#!/usr/bin/env bash
# Cross-builds a static Qt 5 (Core, Gui, Widgets) for 64-bit Windows from Debian's own
# qtbase-opensource-src source package, once, into the cache folder outside the checkout. The
# folder is keyed by the source version, a hash of the configure line and the patches, and the
# mingw version, so any change to one of them builds a fresh Qt beside the old one. Prints the
# installed folder (the CMake prefix for the window-and-tray build) on its last line.
#
# Debian ships no Qt for mingw; the source comes through apt-get source, for which a deb-src
# entry mirroring the machine's own Debian archive entry is added when none is there.
#
# Patch kept in cmake/qt-windows/: font-engine-outline-metrics.patch. Qt 5.15.8's Windows font
# engine uses GetOutlineTextMetrics' result unchecked; the call fails for colour emoji fonts
# under wine and the engine then reads past an empty allocation and crashes. With the patch the
# emoji paint blank under wine; emoji in the window's texts are checked on real Windows.
#
# A cold build takes about 30 minutes on 2 cores (MAVU_QT_JOBS, default all cores).
#
# Usage: scripts/build_windows_qt.sh [--check]
#   --check  only tells whether the cached Qt is there (exit 0) or not (exit 1), printing its
#            folder; builds nothing.
# Environment: MAVU_WINDOWS_CACHE (default ~/.cache/mavu-windows), MAVU_QT_JOBS.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache=${MAVU_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mavu-windows}
patches=$top/cmake/qt-windows
mingw=x86_64-w64-mingw32
package=qtbase-opensource-src

configure_line=(-xplatform win32-g++ -device-option CROSS_COMPILE=$mingw- -release -static
  -static-runtime -opensource -confirm-license -nomake examples -nomake tests -no-opengl -no-dbus
  -no-icu -no-freetype -no-fontconfig -qt-zlib -qt-libpng -no-libjpeg -qt-pcre -qt-harfbuzz
  -no-feature-network -no-feature-sql -no-feature-testlib -no-feature-xml -no-feature-concurrent
  -no-feature-printer -no-feature-tabletevent -no-feature-vulkan)

# Debian's source drops the tablet headers the Windows plugin includes, hence
# -no-feature-tabletevent; network, sql and xml are not used by the shell.

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

ensure_deb_src() {
  if [ -n "$(apt-cache showsrc "$package" 2>/dev/null)" ]; then return; fi
  local list=/etc/apt/sources.list.d/debian.sources
  if [ ! -f "$list" ]; then
    echo "build_windows_qt: no $list; add a deb-src entry for Debian's archive by hand" >&2
    exit 1
  fi
  echo "build_windows_qt: adding deb-src entries mirroring $list"
  sed 's/^Types: deb$/Types: deb-src/' "$list" |
    "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/mavu-deb-src.sources >/dev/null
  "${sudo_cmd[@]}" apt-get update -q
}

key_for() {
  local version=$1 gcc_version
  gcc_version=$($mingw-g++-posix -dumpfullversion)
  local sum
  sum=$({
    printf '%s\n' "${configure_line[@]}"
    cat "$patches"/*.patch
  } | sha256sum | cut -c1-12)
  echo "qt-$version-$sum-gcc$gcc_version"
}

# The source's version is that of the archive's Qt packages built from it (qtbase5-dev), which
# the package lists know without a deb-src entry; the source fetched is that very version.
version=$(apt-cache policy qtbase5-dev | awk '/Candidate:/ {print $2}')
if [ -z "$version" ] || [ "$version" = "(none)" ]; then
  echo "build_windows_qt: the package lists know no qtbase5-dev (apt-get update?)" >&2
  exit 1
fi
dest=$cache/$(key_for "$version")

if [ "${1:-}" = --check ]; then
  echo "$dest"
  [ -f "$dest/done" ]
  exit
fi
"$top/scripts/install_packages.sh" "$top/scripts/packages-windows.txt"
if [ -f "$dest/done" ]; then
  echo "$dest"
  exit 0
fi

work=$cache/qt-work
rm -rf "$work" "$dest"
mkdir -p "$work/tools"
# The posix-thread compilers under the plain names Qt's mkspec calls.
for tool in gcc g++; do ln -s "$(command -v $mingw-$tool-posix)" "$work/tools/$mingw-$tool"; done
export PATH=$work/tools:$PATH
start=$(date +%s)
echo "build_windows_qt: fetching $package $version"
ensure_deb_src
(cd "$work" && apt-get source -q "$package=$version" >/dev/null)
src=$(find "$work" -maxdepth 1 -type d -name "$package-*" | head -n1)
for p in "$patches"/*.patch; do patch -d "$src" -p1 --forward <"$p" >/dev/null; done
mkdir -p "$work/build"
echo "build_windows_qt: configuring and building Qt into $dest (about 30 minutes on 2 cores)"
(cd "$work/build" && "$src/configure" -prefix "$dest" "${configure_line[@]}" >"$work/configure.log")
make -C "$work/build" -j "${MAVU_QT_JOBS:-$(nproc)}" >"$work/make.log" 2>&1 ||
  {
    tail -n 40 "$work/make.log" >&2
    exit 1
  }
make -C "$work/build" install >/dev/null
echo "$(($(date +%s) - start)) seconds with ${MAVU_QT_JOBS:-$(nproc)} jobs" >"$dest/build-time"
rm -rf "$work"
touch "$dest/done"
echo "$dest"
