#!/usr/bin/env bash
# Sets up, builds and starts Ajustor.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/bin/ajustor "$@"
