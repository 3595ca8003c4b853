#!/usr/bin/env bash
# Configures and builds into ./build; leaves the ready program folder in build/run/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
