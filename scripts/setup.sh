#!/usr/bin/env bash
# Installs what is missing (Debian 12 packages) and builds Ajustor into build/.
# --no-build: install only (the sanitizer and fuzz scripts build elsewhere);
# --fuzz: also what the fuzz targets need, and no build;
# --windows-tests (the test command): also the cross compiler, Wine and
# GoogleTest's source for scripts/test-windows-platform.sh; the program
# itself never needs them.
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz=0
build=1
windows=0
for arg in "$@"; do
  case $arg in
    --fuzz) fuzz=1 build=0 ;;
    --no-build) build=0 ;;
    --windows-tests) windows=1 ;;
    *) echo "usage: $0 [--no-build] [--fuzz] [--windows-tests]" >&2; exit 2 ;;
  esac
done

PACKAGES=(
  cmake g++ make pkg-config            # toolchain
  qt6-base-dev qt6-base-dev-tools      # Qt 6 Widgets, Qt Test
  qt6-translations-l10n                # Qt's own texts in Portuguese
  unixodbc-dev tdsodbc                 # ODBC driver manager and the FreeTDS driver
  libsodium-dev                        # credential protection
  libsqlite3-dev                       # the store's upgrade catalogue
  libdtl-dev                           # the diff library (the rehearsal's differences)
  libgtest-dev libgmock-dev            # tests
  fonts-dejavu-core                    # a font for offscreen rendering
  dpkg-dev file                        # the Debian package (cpack: dpkg-shlibdeps)
  appstream desktop-file-utils         # the package test validates its metadata
)
((fuzz)) && PACKAGES+=(clang libclang-rt-14-dev) # libFuzzer and clang's sanitizer runtimes
((windows)) && PACKAGES+=(g++-mingw-w64-x86-64 wine64 googletest) # the Windows platform layer under Wine

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The FreeTDS driver must be known to unixODBC under the name "FreeTDS".
if ! odbcinst -q -d 2>/dev/null | grep -qx '\[FreeTDS\]'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  lib=$(find /usr/lib -name libtdsodbc.so 2>/dev/null | head -n 1)
  printf '[FreeTDS]\nDescription=FreeTDS ODBC driver\nDriver=%s\n' "$lib" > /tmp/ajustor-freetds.ini
  $SUDO odbcinst -i -d -f /tmp/ajustor-freetds.ini
fi

((build)) || exit 0

# A build folder that came along with a copied checkout was configured for
# the old source folder, and CMake refuses to use it: start it afresh.
if [ -f build/CMakeCache.txt ]; then
  configured=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' build/CMakeCache.txt)
  if [ "$(cd "$configured" 2>/dev/null && pwd -P)" != "$(pwd -P)" ]; then
    echo "build/ was configured for ${configured:-another folder}; starting it afresh"
    rm -rf build
  fi
fi

BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
cmake -S . -B build -DCMAKE_BUILD_TYPE="$BUILD_TYPE" ${CI:+-DAJUSTOR_WERROR=ON} >/dev/null
cmake --build build -j "$(nproc)"
