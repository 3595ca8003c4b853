#!/usr/bin/env bash
# Builds Vornalis and starts it from the ready program folder build/run/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/run/VORNALIS "$@"
