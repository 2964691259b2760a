#!/usr/bin/env bash
# Installs what is needed, builds Qorvane and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
BUILD=${BUILD_DIR:-build}
# Tests run with assertions on; under CI a compiler warning fails the build.
STRICT=OFF
if [ -n "${CI:-}" ]; then STRICT=ON; fi
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQV_ASSERTIONS=ON -DQV_STRICT="$STRICT" >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)"
