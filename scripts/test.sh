#!/usr/bin/env bash
# Builds everything and runs every test headless (Qt's offscreen platform): first the normal
# build, then the same suite under AddressSanitizer (with leak detection) and
# UndefinedBehaviorSanitizer, then a short run of each fuzz target. Any report fails the run.
# Each build directory is configured once (afresh when its options change); later runs only build
# what changed.
# With --first-stage it stops after the normal build's suite. A stage that finds no test fails,
# and so does a configure that lacks a test tool (BIO_REQUIRE_TEST_TOOLS).
source "$(dirname "$0")/strict.sh"
cd "$(dirname "$0")/.."
source scripts/configure.sh

bash scripts/build.sh
ctest --test-dir build --output-on-failure --no-tests=error -j "$(nproc)"
[[ ${1:-} != --first-stage ]] || exit 0

echo "== Sanitizers, with large-file and 64-bit time flags (build-asan)"
# Unoptimised with assertions on: quicker to build, and every assertion checked as well. With the
# flags Debian builds its 32-bit architectures with, under which the C library's headers name
# other calls (open64, ftruncate64): the fault tests must fail those too.
Configure build-asan -DCMAKE_BUILD_TYPE=Debug -DBIO_SANITIZE=ON -DBIO_BENCHMARKS=OFF \
  -DBIO_DESKTOP=OFF -DBIO_REQUIRE_TEST_TOOLS=ON \
  "-DCMAKE_CXX_FLAGS=-D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64"
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$(nproc)"

echo "== Fuzz targets, a few seconds each (build-fuzz; longer runs: scripts/fuzz.sh)"
Configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz --target bio_fuzz
ctest --test-dir build-fuzz --label-regex fuzz --output-on-failure --no-tests=error -j "$(nproc)"
