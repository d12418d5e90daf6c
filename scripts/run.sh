#!/usr/bin/env bash
# Installs the dependencies, builds, and starts tabrix with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default >&2
exec ./build/app/tabrix "$@"
