#!/usr/bin/env bash
# Installs what is needed, builds Qorvane and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
BUILD=${BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target qorvane
exec "$BUILD/qorvane" "$@"
