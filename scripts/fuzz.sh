#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ and runs
# each for SECONDS on a copy of its seed corpus (fuzz/README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
scripts/setup.sh --fuzz
cmake -S . -B build-fuzz -DAJUSTOR_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=("$@")
((${#targets[@]})) || targets=(fuzz_markers fuzz_formattext fuzz_inifile fuzz_registry fuzz_xmlproperties
  fuzz_richtext fuzz_connectionstring fuzz_browser fuzz_tdspackets fuzz_decimal)
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"
status=0
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t
  mkdir -p "$work"
  cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  echo "== $t ($seconds s)"
  (cd build-fuzz && QT_QPA_PLATFORM=offscreen bin/"$t" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$PWD/crash-$t-" corpus/"$t") 2>&1 | grep -E '^(stat::|==|SUMMARY|.*broken promise|#[0-9]+ +DONE)' ||
    true
  [ -z "$(ls build-fuzz/crash-"$t"-* 2>/dev/null)" ] || { echo "$t: crash kept in build-fuzz/"; status=1; }
done
exit $status
