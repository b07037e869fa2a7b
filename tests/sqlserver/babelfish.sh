#!/usr/bin/env bash
# Builds, starts and stops a local Babelfish for PostgreSQL: a real T-SQL
# engine answering TDS on 127.0.0.1, for the real-server suite beside this
# script. Everything lives in a cache folder outside the checkout; nothing is
# downloaded (the two source trees are given; Debian packages come from apt).
set -euo pipefail

PG_REF_DEFAULT=BABEL_4_2_0__PG_16_3
EXT_REF_DEFAULT=BABEL_4_2_0
ENGINE_USER=ajustor-engine # the system user the server runs as when started by root
LOGIN=ajustor              # the login the suite uses (a superuser)
PACKAGES=(
  build-essential flex bison gawk pkg-config cmake
  libreadline-dev zlib1g-dev libssl-dev libxml2-dev libicu-dev libossp-uuid-dev uuid-dev
  libkrb5-dev libpam0g-dev
  libantlr4-runtime-dev openjdk-17-jre-headless # the T-SQL parser generator and its runtime
  freetds-bin                                   # tsql: the TDS login check
  acl                                           # setfacl: search access for the engine's user
)

CACHE=$(realpath -m "${AJUSTOR_ENGINE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ajustor-engines}/babelfish")
STAMP=$CACHE/built.stamp
PREFIX=$CACHE/install
DATA=$CACHE/data
RUN=$CACHE/run
CREDENTIALS=$CACHE/credentials
TDS_PORT=${AJUSTOR_ENGINE_PORT:-1433}

usage() {
  cat <<EOF
Usage: $(basename "$0") COMMAND

Commands:
  build PG_SRC EXT_SRC  Builds Babelfish into the cache folder (once: a finished
                        build leaves built.stamp; an unfinished one starts over).
                        PG_SRC is the PostgreSQL tree modified for Babelfish,
                        EXT_SRC the babelfish_extensions tree. Each is either a
                        source directory or a bare git directory, optionally
                        followed by @REF (default refs: $PG_REF_DEFAULT and
                        $EXT_REF_DEFAULT, the versions this recipe was measured with).
                        Installs the Debian build packages first (sudo when not root).
  start                 Starts the engine on 127.0.0.1 (first time: creates the
                        cluster, the login '$LOGIN' with a random password kept in
                        the cache folder, mode 0600, and the T-SQL database), then
                        waits until a TDS login works.
  stop                  Stops the engine.
  built                 Prints the cache folder; succeeds only when the build is finished.
  env                   Prints the export lines that point the suite at the
                        running engine: eval "\$($(basename "$0") env)".
  --help                This text.

Environment:
  AJUSTOR_ENGINE_CACHE  Cache folder (default \${XDG_CACHE_HOME:-\$HOME/.cache}/ajustor-engines);
                        the engine uses its babelfish/ subfolder: $CACHE
  AJUSTOR_ENGINE_PORT   TDS port on 127.0.0.1 (default 1433).
  AJUSTOR_ENGINE_JOBS   Parallel build jobs (default: processors, at most 8).

When run as root the server runs as the system user '$ENGINE_USER'
(created on first start), which is given search-only access to the folders
above the cache folder while the engine runs.

Example:
  $(basename "$0") build /src/postgresql_modified_for_babelfish.git /src/babelfish_extensions.git
  $(basename "$0") start && eval "\$($(basename "$0") env)" && ctest --test-dir build -L sqlserver
  $(basename "$0") stop
EOF
}

die() {
  echo "babelfish.sh: $*" >&2
  exit 1
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_packages() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# ---------------------------------------------------------------- build

# Copies SOURCE (a directory, or a bare git directory with @REF) into DEST.
extract() {
  local given=$1 default_ref=$2 dest=$3 path ref
  path=${given%@*}
  ref=$default_ref
  [ "$path" != "$given" ] && ref=${given##*@}
  [ -d "$path" ] || die "no such source: $path"
  rm -rf "$dest"
  mkdir -p "$dest"
  # A git directory (bare, possibly without a config file) has HEAD and objects/.
  if [ -f "$path/HEAD" ] && [ -d "$path/objects" ]; then
    git --git-dir="$path" rev-parse -q --verify "$ref^{commit}" >/dev/null || die "$path has no $ref"
    echo "Extracting $ref from $path"
    git --git-dir="$path" archive "$ref" | tar -x -C "$dest"
    echo "$path@$(git --git-dir="$path" rev-parse "$ref^{commit}")" >"$dest.origin"
  else
    [ "$path" = "$given" ] || die "$path is not a bare git directory: @$ref is not allowed"
    echo "Copying $path"
    tar -C "$path" --exclude=.git -c . | tar -x -C "$dest"
    echo "$path" >"$dest.origin"
  fi
}

build_postgres() {
  local src=$CACHE/src/postgres
  if [ -f "$CACHE/postgres.done" ]; then
    echo "PostgreSQL is already built in $PREFIX"
    return
  fi
  echo "Building PostgreSQL into $PREFIX (log: $CACHE/logs/postgres-build.log)"
  extract "$1" "$PG_REF_DEFAULT" "$src"
  [ -x "$src/configure" ] || die "$1 is not a PostgreSQL source tree"
  rm -rf "$PREFIX"
  (
    cd "$src"
    ./configure --prefix="$PREFIX" --with-libxml --with-icu --with-uuid=ossp --with-openssl \
      CFLAGS="-O2 -fcommon" >"$CACHE/logs/postgres-configure.log"
    make -j "$JOBS" -s
    make -s install
    make -C contrib -j "$JOBS" -s
    make -C contrib -s install
  ) >"$CACHE/logs/postgres-build.log" 2>&1 || die "PostgreSQL build failed: see $CACHE/logs/postgres-build.log"
  touch "$CACHE/postgres.done"
}

# The generated T-SQL parser calls antlrcpp::downCast, which Debian's 4.9
# runtime headers lack; it is a static_cast.
write_downcast_shim() {
  cat >"$1" <<'EOF'
#pragma once
namespace antlrcpp {
template <typename To, typename From> inline To downCast(From* from) { return static_cast<To>(from); }
template <typename To, typename From> inline To downCast(From& from) { return static_cast<To>(from); }
} // namespace antlrcpp
EOF
}

# The recipe's changes to the extensions, on the extracted copy only.
patch_extensions() {
  local ext=$1 tsql=$1/contrib/babelfishpg_tsql m
  for m in babelfishpg_money babelfishpg_common babelfishpg_tds babelfishpg_tsql; do
    sed -i 's/ -Werror\b//' "$ext/contrib/$m/Makefile"
  done
  sed -i -e 's|^export ANTLR4_RUNTIME_INCLUDE_DIR=.*|export ANTLR4_RUNTIME_INCLUDE_DIR=/usr/include/antlr4-runtime|' \
    -e 's|^export ANTLR4_RUNTIME_LIB_DIR=.*|export ANTLR4_RUNTIME_LIB_DIR=/usr/lib/'"$(gcc -print-multiarch)"'|' \
    "$tsql/Makefile"
  write_downcast_shim "$tsql/antlr/antlr_downcast_shim.h"
  sed -i -e 's|^SET (MYDIR .*|SET (MYDIR /usr/include/antlr4-runtime/)|' \
    -e 's|^set(CMAKE_CXX_FLAGS "\${CMAKE_CXX_FLAGS} |&-include ${CMAKE_CURRENT_SOURCE_DIR}/antlr_downcast_shim.h |' \
    "$tsql/antlr/CMakeLists.txt"
  grep -q 'antlr_downcast_shim.h' "$tsql/antlr/CMakeLists.txt" || die "the ANTLR flags line of $tsql/antlr/CMakeLists.txt has changed"
  grep -q '^SET (MYDIR /usr/include/antlr4-runtime/)' "$tsql/antlr/CMakeLists.txt" || die "the ANTLR include line of $tsql/antlr/CMakeLists.txt has changed"
}

build_extensions() {
  local ext=$CACHE/src/extensions m
  extract "$1" "$EXT_REF_DEFAULT" "$ext"
  [ -d "$ext/contrib/babelfishpg_tsql" ] || die "$1 is not a babelfish_extensions tree"
  patch_extensions "$ext"
  (
    export PG_CONFIG=$PREFIX/bin/pg_config PG_SRC=$CACHE/src/postgres cmake=cmake
    for m in babelfishpg_money babelfishpg_common babelfishpg_tds; do
      make -C "$ext/contrib/$m" -j "$JOBS" -s
      make -C "$ext/contrib/$m" -s install
    done
    # The parser library first, alone: a parallel make of the whole extension
    # races on the parser's generated headers.
    make -C "$ext/contrib/babelfishpg_tsql" -j "$JOBS" antlr/libantlr_tsql.a
    make -C "$ext/contrib/babelfishpg_tsql" -j "$JOBS" -s
    make -C "$ext/contrib/babelfishpg_tsql" -s install
  ) >"$CACHE/logs/extensions-build.log" 2>&1 || die "extensions build failed: see $CACHE/logs/extensions-build.log"
}

cmd_build() {
  [ $# -eq 2 ] || die "build needs PG_SRC and EXT_SRC (see --help)"
  if [ -f "$STAMP" ]; then
    echo "Babelfish is already built in $CACHE"
    return
  fi
  install_packages
  local jobs
  jobs=$(nproc)
  JOBS=${AJUSTOR_ENGINE_JOBS:-$((jobs > 8 ? 8 : jobs))}
  umask 022 # the server may run as another user: the installation must be readable
  mkdir -p "$CACHE/logs"
  local started=$SECONDS
  build_postgres "$1"
  echo "Building the Babelfish extensions (log: $CACHE/logs/extensions-build.log)"
  build_extensions "$2"
  {
    echo "postgres=$(cat "$CACHE/src/postgres.origin")"
    echo "extensions=$(cat "$CACHE/src/extensions.origin")"
    echo "built=$(date -u +%FT%TZ) seconds=$((SECONDS - started)) jobs=$JOBS"
  } >"$STAMP"
  # The installation is all the engine needs; the build trees are ten times its size.
  rm -rf "$CACHE/src" "$CACHE/postgres.done"
  echo "Built in $((SECONDS - started)) s: $CACHE ($(du -sh "$CACHE" | cut -f1))"
}

# ---------------------------------------------------------------- run

# Runs a command as the user the server runs as.
as_engine() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$ENGINE_USER" -- "$@"
  else
    "$@"
  fi
}

engine_owner() {
  if [ "$(id -u)" -eq 0 ]; then echo "$ENGINE_USER"; else id -un; fi
}

# As root: the system user, and search permission on every folder above the
# cache that it could not cross otherwise.
prepare_engine_user() {
  [ "$(id -u)" -eq 0 ] || return 0
  if ! id -u "$ENGINE_USER" >/dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$ENGINE_USER"
  fi
  # From the top down: a folder is reachable once all above it are.
  local dir="" part kind
  local -a parts
  IFS=/ read -r -a parts <<<"${CACHE#/}"
  for part in "${parts[@]}"; do
    dir=$dir/$part
    if ! runuser -u "$ENGINE_USER" -- test -x "$dir"; then
      # Whether the folder had an ACL of its own decides how it is undone.
      if [ -n "$(getfacl -p --skip-base "$dir" 2>/dev/null)" ]; then kind=extended; else kind=plain; fi
      setfacl -m "u:$ENGINE_USER:x" "$dir"
      printf '%s %s\n' "$kind" "$dir" >>"$CACHE/acl-granted"
    fi
  done
}

revoke_engine_access() {
  [ "$(id -u)" -eq 0 ] && [ -f "$CACHE/acl-granted" ] || return 0
  local kind dir
  sort -u "$CACHE/acl-granted" | while read -r kind dir; do
    if [ "$kind" = plain ]; then
      setfacl -b "$dir" 2>/dev/null || true
    else
      setfacl -x "u:$ENGINE_USER" "$dir" 2>/dev/null || true
    fi
  done
  rm -f "$CACHE/acl-granted"
}

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

free_high_port() {
  local p
  for p in $(seq 54320 54420); do
    port_in_use "$p" || {
      echo "$p"
      return
    }
  done
  die "no free port between 54320 and 54420 on 127.0.0.1"
}

# Whether the cluster's postmaster is alive (its pid file names it).
running() {
  local pid
  pid=$(head -n 1 "$DATA/postmaster.pid" 2>/dev/null) || return 1
  [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = postgres ]
}

psql_engine() {
  as_engine "$PREFIX/bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$RUN" -p "$(cat "$RUN/pg_port")" -d postgres "$@"
}

# Waits (bounded) until the login answers a query over TDS.
wait_for_tds() {
  local deadline=$((SECONDS + 90)) out=""
  while ((SECONDS < deadline)); do
    # tsql reads the password from its standard input when -P is absent,
    # so it never shows up in the process list.
    if out=$(printf '%s\nselect 4242\ngo\nexit\n' "$(password)" |
      tsql -H 127.0.0.1 -p "$TDS_PORT" -U "$LOGIN" -o q 2>&1) && grep -q 4242 <<<"$out"; then
      return 0
    fi
    sleep 1
  done
  die "no TDS login on 127.0.0.1,$TDS_PORT within 90 s: $(tail -n 3 <<<"$out") (server log: $RUN/server.log)"
}

password() {
  sed -n 's/^password=//p' "$CREDENTIALS"
}

# First start: the cluster, the login, the T-SQL database. An earlier
# attempt that did not finish is thrown away. TDS logins accept md5 (not
# scram) host rules; md5 rules still check scram-stored passwords.
initialize() {
  [ -f "$CACHE/initialized" ] && return
  rm -rf "$DATA" "$CREDENTIALS"
  install -d -m 0700 -o "$(engine_owner)" "$DATA"
  as_engine "$PREFIX/bin/initdb" -D "$DATA" -E UTF8 --locale=C.UTF-8 --auth-local=peer \
    --auth-host=md5 >"$RUN/initdb.log" 2>&1 || die "initdb failed: see $RUN/initdb.log"
  as_engine tee -a "$DATA/postgresql.conf" >/dev/null <<EOF

# Babelfish, for the real-server suite: loopback only.
listen_addresses = '127.0.0.1'
unix_socket_directories = '$RUN'
shared_preload_libraries = 'babelfishpg_tds'
babelfishpg_tds.listen_addresses = '127.0.0.1'
password_encryption = 'scram-sha-256'
EOF
  (
    umask 077
    printf 'user=%s\npassword=%s\n' "$LOGIN" "$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 32)" >"$CREDENTIALS"
  )
}

create_babelfish_database() {
  [ -f "$CACHE/initialized" ] && return
  psql_engine >"$RUN/setup.log" 2>&1 <<EOF || die "creating the T-SQL database failed: see $RUN/setup.log"
CREATE ROLE $LOGIN WITH SUPERUSER CREATEDB CREATEROLE LOGIN PASSWORD '$(password)';
CREATE DATABASE babelfish_db OWNER $LOGIN;
\c babelfish_db
CREATE EXTENSION IF NOT EXISTS babelfishpg_tsql CASCADE;
CREATE EXTENSION IF NOT EXISTS babelfishpg_tds;
ALTER SYSTEM SET babelfishpg_tsql.database_name = 'babelfish_db';
ALTER SYSTEM SET babelfishpg_tsql.migration_mode = 'multi-db';
SELECT pg_reload_conf();
CALL sys.initialize_babelfish('$LOGIN');
EOF
  touch "$CACHE/initialized"
}

stop_server() {
  if [ -f "$DATA/postmaster.pid" ] && [ -x "$PREFIX/bin/pg_ctl" ]; then
    as_engine "$PREFIX/bin/pg_ctl" -D "$DATA" -m fast -w -t 60 stop >/dev/null 2>&1 || true
  fi
  if running; then
    die "the server is still running (pid $(head -n 1 "$DATA/postmaster.pid"))"
  fi
  rm -f "$RUN/pg_port" "$RUN/tds_port"
}

cmd_start() {
  [ -f "$STAMP" ] || die "Babelfish is not built in $CACHE: run '$0 build PG_SRC EXT_SRC' first"
  prepare_engine_user
  install -d -m 0700 -o "$(engine_owner)" "$RUN"
  if running && [ -f "$CACHE/initialized" ]; then
    TDS_PORT=$(cat "$RUN/tds_port")
    echo "Babelfish is already running (TDS on 127.0.0.1,$TDS_PORT)"
    wait_for_tds
    return
  fi
  stop_server # a first start that did not finish
  port_in_use "$TDS_PORT" && die "port $TDS_PORT on 127.0.0.1 is taken: free it or set AJUSTOR_ENGINE_PORT"
  initialize
  local pg_port
  pg_port=$(free_high_port)
  echo "$pg_port" >"$RUN/pg_port"
  echo "$TDS_PORT" >"$RUN/tds_port"
  # A start that fails from here on leaves no server behind.
  trap stop_server EXIT
  as_engine "$PREFIX/bin/pg_ctl" -D "$DATA" -l "$RUN/server.log" -w -t 60 \
    -o "-p $pg_port -c babelfishpg_tds.port=$TDS_PORT" start >/dev/null ||
    die "the server did not start: see $RUN/server.log"
  create_babelfish_database
  wait_for_tds
  trap - EXIT
  echo "Babelfish is running: TDS on 127.0.0.1,$TDS_PORT (PostgreSQL on 127.0.0.1,$pg_port)"
}

cmd_stop() {
  [ -d "$DATA" ] && prepare_engine_user # pg_ctl, as the engine's user, must reach the cluster
  stop_server
  revoke_engine_access
  echo "Babelfish is stopped"
}

cmd_env() {
  [ -f "$RUN/tds_port" ] && running || die "Babelfish is not running: run '$0 start' first"
  printf "export AJUSTOR_SQLSERVER_SERVER='%s'\n" "127.0.0.1,$(cat "$RUN/tds_port")"
  printf "export AJUSTOR_SQLSERVER_USER='%s'\n" "$LOGIN"
  printf "export AJUSTOR_SQLSERVER_PASSWORD='%s'\n" "$(password)"
  printf 'export AJUSTOR_SQLSERVER_ENGINE=babelfish\n'
}

case "${1:-}" in
build)
  shift
  cmd_build "$@"
  ;;
start) cmd_start ;;
stop) cmd_stop ;;
built)
  echo "$CACHE"
  [ -f "$STAMP" ]
  ;;
env) cmd_env ;;
-h | --help | help) usage ;;
*)
  usage >&2
  exit 2
  ;;
esac
