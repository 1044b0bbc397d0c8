#!/usr/bin/env bash
# Configures build/ (once, or afresh when its options changed) and builds it; a build with
# nothing changed takes about a second.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/configure.sh
Configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
