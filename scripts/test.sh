#!/usr/bin/env bash
# Builds everything and runs every test headless (Qt's offscreen platform): first the normal
# build, then the same suite under AddressSanitizer (with leak detection) and
# UndefinedBehaviorSanitizer, then a short run of each fuzz target. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== Sanitizers (build-asan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIO_SANITIZE=ON \
  -DBIO_BENCHMARKS=OFF >/dev/null
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

echo "== Fuzz targets, a few seconds each (build-fuzz; longer runs: scripts/fuzz.sh)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIO_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DBIO_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz --target bio_fuzz
ctest --test-dir build-fuzz --label-regex fuzz --output-on-failure -j "$(nproc)"
