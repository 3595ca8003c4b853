#!/usr/bin/env bash
# Configures and builds into ./build: the ready program folder build/run/, the distribution
# build/dist/, and (without arguments) the tests and benchmarks. Arguments go to cmake --build:
# start.sh passes "--target program" to build only what the user runs and installs, and then
# only the packages of the program itself are installed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$*" = "--target program" ]; then
  bash scripts/install-deps.sh --program
else
  bash scripts/install-deps.sh
fi
cmake -S . -B build -G Ninja >/dev/null
cmake --build build "$@"
