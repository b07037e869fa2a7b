#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (GUI tests offscreen; the
# scripted TDS server is started by the tests themselves on 127.0.0.1).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --windows-tests
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure -j "$(nproc)" "$@"
