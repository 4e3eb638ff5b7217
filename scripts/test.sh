#!/usr/bin/env bash
# Builds both builds and runs every test: the native tests (with AddressSanitizer
# and UndefinedBehaviorSanitizer) and the Windows tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

jobs=$(nproc)
export ORVIK_BUILD_ROOT="$PWD/build"

echo "== native build (sanitizers on)"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug -DORVIK_SANITIZE=ON >/dev/null
cmake --build build/native -j"$jobs"

echo "== Windows build (i686-w64-mingw32)"
cmake -S . -B build/win -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build build/win -j"$jobs"

status=0
echo "== native tests"
(cd build/native && ctest --output-on-failure -j"$jobs") || status=1

echo "== Windows tests under Wine"
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh tests
(cd build/win && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure) || status=1
wineserver -k 2>/dev/null || true
exit $status
