#!/usr/bin/env bash
# Configures build/ (once, or afresh when its options changed) and builds it; a build with
# nothing changed takes about a second.
source "$(dirname "$0")/strict.sh"
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/configure.sh
# Every test and benchmark is built: a missing tool stops here, naming its package.
Configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBIO_REQUIRE_TEST_TOOLS=ON
cmake --build build
