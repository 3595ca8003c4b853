#!/usr/bin/env bash
# Configures and builds into ./build: the ready program folder build/run/, the distribution
# build/dist/, and (without arguments) the tests and benchmarks. Arguments go to cmake --build:
# start.sh passes "--target program" to build only what the user runs and installs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build "$@"
