#!/usr/bin/env bash
# Cross-compiles the Qt-free platform layer (platform/native) and its tests
# for 64-bit Windows and runs them under Wine. Needs Debian's
# g++-mingw-w64-x86-64, wine64 and googletest (scripts/setup.sh installs them
# for the test command). Builds into a cache folder outside the checkout,
# one per checkout (each with its own Wine prefix, so that two runs never
# share a registry): ${XDG_CACHE_HOME:-$HOME/.cache}/ajustor-windows/<id>, or
# $AJUSTOR_WINDOWS_CACHE. Prints each test it ran; exits 77 when the tools
# are missing.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
id=$(printf '%s' "$src" | sha1sum | cut -c1-12)
cache=${AJUSTOR_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ajustor-windows/$id}
wine=/usr/lib/wine/wine64

missing=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-x86-64)
[ -x "$wine" ] || missing+=(wine64)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
if ((${#missing[@]})); then
  echo "Windows platform tests skipped: not installed: ${missing[*]}"
  exit 77
fi

# Wine: its own prefix in the cache folder, no display, no messages of its
# own, and none of its downloads (the .NET and HTML engines stay off).
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX=$cache/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
mkdir -p "$cache"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating the Wine prefix $WINEPREFIX"
  "$wine" wineboot -i >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
  [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }
fi

build=$cache/build
cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64-x86_64.cmake" \
  -DAJUSTOR_PLATFORM_ONLY=ON -DAJUSTOR_WERROR=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j 4
# The Qt adapter above it (platform/*.cpp, the same code on every system, built
# and tested on this one) cannot be linked without Qt for Windows; the cross
# compiler checks it against this machine's Qt headers.
qt=/usr/include/x86_64-linux-gnu/qt6
if [ -d "$qt/QtCore" ]; then
  for f in "$src"/platform/*.cpp; do
    x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Wall -Wextra -Wshadow -Werror -Wno-attributes -DUNICODE \
      -I"$src" -I"$qt" -I"$qt/QtCore" -I"$qt/QtGui" -I"$qt/QtNetwork" "$f"
  done
  echo "Qt adapter checked by the cross compiler: $(cd "$src" && echo platform/*.cpp)"
fi

status=0
log=$build/windows-tests.log
ctest --test-dir "$build" -V >"$log" 2>&1 || status=$?
/usr/lib/wine/wineserver -k 2>/dev/null || true
if ((status)); then
  cat "$log"
else
  sed -nE 's/^[0-9]+: \[ +(OK|SKIPPED) +\] (.*) \([0-9]+ ms\)$/\1 \2 (under Wine)/p' "$log"
  grep -E 'tests passed' "$log"
fi
exit $status
