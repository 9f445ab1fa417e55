#!/usr/bin/env bash
# Builds the glTF fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs it on a corpus seeded
# with the sample models beside the project.
#   fuzz/run.sh                 60 seconds (what CI runs)
#   fuzz/run.sh -runs=1000000   any libFuzzer options instead
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFPS_FUZZ=ON -DFPS_BUILD_TESTS=OFF -DFPS_BUILD_BENCH=OFF > /dev/null
cmake --build build-fuzz -j "${FUZZ_JOBS:-6}" --target fuzz_gltf
corpus=build-fuzz/gltf-corpus
mkdir -p "$corpus"
seeds="$root/../shared/data/models"
if [ -d "$seeds" ]; then cp -n "$seeds"/*.gltf "$corpus"/ 2>/dev/null || true; fi
cp -n content/models/*.gltf "$corpus"/ 2>/dev/null || true
python3 fuzz/make_glb_seeds.py "$corpus"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ $# -eq 0 ]; then set -- -max_total_time=60; fi
exec build-fuzz/fuzz/fuzz_gltf -rss_limit_mb=2048 -max_len=262144 -dict=fuzz/gltf.dict \
  -artifact_prefix=build-fuzz/ "$@" "$corpus"
