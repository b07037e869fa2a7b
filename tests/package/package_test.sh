#!/usr/bin/env bash
# Builds the Debian package of a build folder, checks its control fields and
# contents, runs its maintainer scripts against a scratch root, and starts the
# program offscreen from the installed path, where it must wait at the login.
# Nothing is installed on this machine: the package is unpacked (dpkg -x) into
# a temporary folder, and the scripts see that folder through DPKG_ROOT.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: package_test.sh BUILD_DIR}" && pwd)

work=$(mktemp -d)
program_pid=
cleanup() {
  if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
    kill "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  "$@" || fail "$what"
}

echo "== building the package"
if ! (cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
debs=("$work"/out/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || {
  echo "FAIL: expected one .deb in $work/out"
  ls -l "$work/out"
  exit 1
}
deb=${debs[0]}
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB"

echo "== control fields"
field() { dpkg-deb -f "$deb" "$1"; }
check "Package is ajustor" test "$(field Package)" = ajustor
check "Architecture is this machine's" test "$(field Architecture)" = "$(dpkg --print-architecture)"
check "Version is set" test -n "$(field Version)"
check "Maintainer is set" test -n "$(field Maintainer)"
depends=$(field Depends)
echo "Depends: $depends"
# The package names, without versions and alternatives' bars.
depends_names=" $(sed -E 's/\([^)]*\)//g; s/[,|]/ /g' <<<"$depends" | tr -s ' ') "
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libsodium23 libodbc2 qt6-qpa-plugins \
  qt6-translations-l10n tdsodbc odbcinst; do
  [[ $depends_names == *" $p "* ]] || fail "Depends names $p"
done
dpkg-deb -e "$deb" "$work/control"
for s in postinst prerm; do
  check "$s is executable" test -x "$work/control/$s"
  check "$s is valid sh" sh -n "$work/control/$s"
done

echo "== contents"
root=$work/root
dpkg-deb -x "$deb" "$root"
lib=$root/usr/lib/ajustor
check "the program is installed" test -x "$lib/ajustor"
check "the changelog is installed" test -s "$root/usr/share/doc/ajustor/changelog.gz"
check "the program is stripped" sh -c "file -L '$lib/ajustor' | grep -q ', stripped'"
check "usr/bin/ajustor links to the program" test "$(readlink "$root/usr/bin/ajustor")" = ../lib/ajustor/ajustor
check "the pictures' link resolves under share/" \
  test "$(readlink -f "$lib/Icos")" = "$(readlink -f "$root/usr/share/ajustor/Icos")"
# Every picture the build lays out beside the program is installed; the
# application icons go to the icon theme instead.
while IFS= read -r f; do
  case $f in ajustor-*.png) continue ;; esac
  check "picture $f installed" cmp -s "$build/bin/Icos/$f" "$lib/Icos/$f"
done < <(ls "$build/bin/Icos")
check "pictures folder is not empty" test -n "$(ls "$lib/Icos/")"
programs="ajustor"
if [ -x "$build/bin/ajustor-cli" ]; then
  programs="ajustor ajustor-cli"
  check "ajustor-cli is installed" test -x "$lib/ajustor-cli"
  check "usr/bin/ajustor-cli links to it" test "$(readlink "$root/usr/bin/ajustor-cli")" = ../lib/ajustor/ajustor-cli
  check "the installed ajustor-cli answers --help" sh -c "'$root/usr/bin/ajustor-cli' --help | grep -q 'ajustor-cli'"
fi
# Only the programs and their pictures: no test, benchmark or build tool.
expected=$(printf '%s\n' $programs Icos | sort)
check "usr/lib/ajustor holds only the programs and Icos (has: $(ls "$lib" | tr '\n' ' '))" \
  test "$(ls "$lib" | sort)" = "$expected"
check "usr/bin holds only the programs' links" test "$(ls "$root/usr/bin" | sort)" = "$(printf '%s\n' $programs | sort)"
for size in 48 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/ajustor.png
  check "icon ${size}x${size}" sh -c "file '$icon' | grep -q 'PNG image data, $size x $size'"
done

desktops=("$root"/usr/share/applications/*.desktop)
desktop=${desktops[0]}
check "one desktop entry" test "${#desktops[@]}" -eq 1 -a -f "$desktop"
check "the desktop entry starts the installed program" grep -qx 'Exec=ajustor' "$desktop"
check "the desktop entry names the installed icon" grep -qx 'Icon=ajustor' "$desktop"
if command -v desktop-file-validate >/dev/null; then
  check "desktop-file-validate" desktop-file-validate "$desktop"
else
  echo "desktop-file-validate not installed: the desktop entry's syntax is not validated"
fi
metainfos=("$root"/usr/share/metainfo/*.metainfo.xml)
metainfo=${metainfos[0]}
id=$(basename "$metainfo" .metainfo.xml)
check "the AppStream file is named after its id" grep -q "<id>$id</id>" "$metainfo"
for p in $programs; do
  check "the AppStream file provides $p" grep -q "<binary>$p</binary>" "$metainfo"
done
check "the AppStream file launches the desktop entry" grep -q ">$(basename "$desktop")</launchable>" "$metainfo"
if command -v appstreamcli >/dev/null; then
  check "appstreamcli validate" appstreamcli validate --no-net --explain "$metainfo"
else
  echo "appstreamcli not installed: the AppStream metadata is not validated"
fi
if command -v lintian >/dev/null; then
  # Errors fail; warnings are shown. Two errors wait for the maintainers:
  # the package's address (a build setting, a placeholder by default) and
  # the copyright file, which needs the project's licence.
  lintian --tag-display-limit 0 --suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog,no-copyright-file "$deb" 2>&1 |
    tee "$work/lintian.log" || true
  check "lintian reports no error" test -z "$(grep '^E:' "$work/lintian.log")"
else
  echo "lintian not installed: the package is not linted"
fi

echo "== maintainer scripts (FreeTDS registration with unixODBC)"
failures_before=$failures
# A scratch root with tdsodbc's template, as the tdsodbc package installs it.
scripts_root=$work/scripts-root
template=/usr/share/tdsodbc/odbcinst.ini
mkdir -p "$scripts_root/etc" "$scripts_root/$(dirname "$template")"
if [ -f "$template" ]; then
  cp "$template" "$scripts_root/$template"
else
  printf '[FreeTDS]\nDescription=TDS driver\nDriver=libtdsodbc.so\n' >"$scripts_root/$template"
fi
ini=$scripts_root/etc/odbcinst.ini
marker=$scripts_root/var/lib/ajustor/freetds-registered
run_script() { DPKG_ROOT=$scripts_root sh "$work/control/$1" "${@:2}" 2>>"$work/scripts.log"; }
usage_count() { sed -n '/^\[FreeTDS\]/,/^\[/s/^UsageCount *= *//p' "$ini"; }
registered() { grep -qx '\[FreeTDS\]' "$ini" 2>/dev/null; }

: >"$ini"
check "postinst configure succeeds" run_script postinst configure ""
check "postinst registers the driver" registered
check "postinst remembers the registration as its own" test -e "$marker"
check "postinst again (reconfigure) succeeds" run_script postinst configure 1.0
check "postinst again leaves one registration" test "$(usage_count)" = 1
check "prerm upgrade succeeds" run_script prerm upgrade 1.0
check "prerm upgrade keeps the registration" registered
check "prerm remove succeeds" run_script prerm remove
check "prerm remove takes back its registration" sh -c "! grep -qx '\[FreeTDS\]' '$ini'"
check "prerm remove forgets it" test ! -e "$marker"

# A registration someone else made stays, whatever the package does.
printf '[FreeTDS]\nDescription=Administrator\nDriver=/opt/freetds/libtdsodbc.so\nUsageCount=1\n' >"$ini"
before=$(cat "$ini")
check "postinst with a foreign registration succeeds" run_script postinst configure ""
check "postinst leaves a foreign registration alone" test "$(cat "$ini")" = "$before"
check "postinst does not claim it" test ! -e "$marker"
check "prerm remove succeeds" run_script prerm remove
check "prerm remove leaves a foreign registration" test "$(cat "$ini")" = "$before"

# Ours, then another package registers too (unixODBC counts it): removing
# ours leaves theirs.
: >"$ini"
run_script postinst configure ""
ODBCSYSINI=$scripts_root/etc odbcinst -i -d -f "$scripts_root/$template" >/dev/null 2>&1
check "a second registration is counted" test "$(usage_count)" = 2
check "prerm remove succeeds" run_script prerm remove
check "prerm remove leaves the other package's registration" test "$(usage_count)" = 1
if ((failures > failures_before)); then cat "$work/scripts.log"; fi

echo "== starting the installed program"
failures_before=$failures
home=$work/home
mkdir -p "$home"
# The program resolves its link and works from usr/lib/ajustor, where it
# writes its runtime configuration on its first start.
(cd "$home" && exec env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  AJUSTOR_REGISTRY_DIR="$home/registry" AJUSTOR_SQLBROWSER_TARGETS=127.0.0.1 QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/ajustor" >"$work/program.log" 2>&1) &
program_pid=$!
# Nothing connects before the user acts: the program must still be up, in
# its modal login, when we look.
sleep 2
if kill -0 "$program_pid" 2>/dev/null; then
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=
else
  wait "$program_pid" && rc=0 || rc=$?
  program_pid=
  fail "the program ended (status $rc) instead of waiting at the login"
fi
check "the program worked from usr/lib/ajustor" test -f "$lib/ajustor-runtime.cfg"
check "the program reported no error" sh -c "! grep -qiE 'erro|não encontrad' '$work/program.log'"
if ((failures > failures_before)); then
  echo "-- program output:"
  cat "$work/program.log"
fi

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "package checks passed"
