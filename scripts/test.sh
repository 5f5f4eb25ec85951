#!/usr/bin/env bash
# test.sh: installs what is missing, builds, and runs every test layer
# (unit, engine, ui, e2e), then the unit and engine layers under
# AddressSanitizer + UndefinedBehaviorSanitizer and the concurrency tests
# under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

echo "== build"
bash scripts/build.sh build
echo "== unit, engine, ui, e2e"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: unit, engine"
bash scripts/build.sh build-asan -DSB_SANITIZE=address -DSB_WITH_UI=OFF -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build-asan --output-on-failure -j"$jobs" -L 'unit|engine'

echo "== ThreadSanitizer: concurrency"
bash scripts/build.sh build-tsan -DSB_SANITIZE=thread -DSB_WITH_UI=OFF -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir build-tsan --output-on-failure -j"$jobs" -L concurrency --no-tests=ignore
echo "== all test layers passed"
