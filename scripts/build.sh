#!/usr/bin/env bash
# Configures build/ once and builds it (incremental: ninja re-runs CMake itself when a
# CMakeLists.txt changed, so a build with nothing changed takes about a second).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
[[ -f build/build.ninja ]] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
