#!/usr/bin/env bash
# Cross-builds Mavu for 64-bit Windows with Debian's mingw-w64 into FOLDER (default
# build-windows/), leaving mavu.exe and unitconv.exe there, runnable with wine. Installs what the
# cross-build needs (scripts/packages-windows.txt). googletest is cross-built once from Debian's
# sources and kept in the cache folder, keyed by its version and the compiler's; the header-only
# libraries are Debian's own headers.
#
# The window and tray need a static Qt for Windows (scripts/build_windows_qt.sh, about 30 minutes
# cold on 2 cores): mavu.exe has them when that Qt is in the cache already, or when
# MAVU_WINDOWS_QT=1 asks for it to be built first; MAVU_WINDOWS_QT=0 builds without them.
#
# Usage: scripts/build_windows.sh [FOLDER]
# Environment: MAVU_WINDOWS_CACHE (default ~/.cache/mavu-windows), MAVU_BUILD_TYPE (Release),
# MAVU_WINDOWS_QT (auto: when cached; 1: build it if need be; 0: never), MAVU_JOBS (all cores).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-windows}
"$top/scripts/install_packages.sh" "$top/scripts/packages-windows.txt"

toolchain=$top/cmake/toolchain-mingw64.cmake
cache=${MAVU_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mavu-windows}
cxx=x86_64-w64-mingw32-g++-posix
gtest_version=$(dpkg-query -W -f='${Version}' googletest)
gtest=$cache/googletest-$gtest_version-gcc$($cxx -dumpfullversion)
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

if [ ! -f "$gtest/done" ]; then
  echo "build_windows: cross-building googletest $gtest_version into $gtest (once)"
  rm -rf "$gtest" "$gtest.build"
  cmake -S /usr/src/googletest -B "$gtest.build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest" "${launcher[@]}" >/dev/null
  cmake --build "$gtest.build" -j "$(nproc)" >/dev/null
  cmake --install "$gtest.build" >/dev/null
  rm -rf "$gtest.build"
  touch "$gtest/done"
fi

# The header-only libraries, each a link to Debian's headers, in a folder of their own so that
# no other host header reaches the cross-build.
headers=$cache/headers
mkdir -p "$headers"
for lib in CLI nlohmann boost; do
  ln -sfn "/usr/include/$lib" "$headers/$lib"
done

qt=(-DMAVU_WITH_QT=OFF)
case ${MAVU_WINDOWS_QT:-auto} in
  0) ;;
  1) qt_prefix=$("$top/scripts/build_windows_qt.sh" | tail -n1) ;;
  auto) qt_prefix=$("$top/scripts/build_windows_qt.sh" --check) || qt_prefix= ;;
  *) echo "build_windows: MAVU_WINDOWS_QT is auto, 1 or 0" >&2; exit 2 ;;
esac
if [ -n "${qt_prefix:-}" ]; then
  echo "build_windows: with the window and tray (Qt in $qt_prefix)"
  qt=(-DMAVU_WITH_QT=ON -DMAVU_WINDOWS_PREFIX="$qt_prefix" -DQt5_DIR="$qt_prefix/lib/cmake/Qt5")
else
  echo "build_windows: console build (no cached Qt; MAVU_WINDOWS_QT=1 builds it)"
fi

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE="${MAVU_BUILD_TYPE:-Release}" -DMAVU_WERROR=ON -DMAVU_BUILD_BENCH=OFF \
  -DMAVU_WINDOWS_HEADERS="$headers" -DGTest_DIR="$gtest/lib/cmake/GTest" "${launcher[@]}" "${qt[@]}"
cmake --build "$build" -j "${MAVU_JOBS:-$(nproc)}"
echo "build_windows: $build/src/mavu.exe and $build/src/unitconv.exe (run them with wine)"
