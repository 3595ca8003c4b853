#!/usr/bin/env bash
# Builds the program (not the tests) and starts it from the ready program folder build/run/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target program
exec build/run/VORNALIS "$@"
