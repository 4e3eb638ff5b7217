#!/usr/bin/env bash
# Builds every build and runs every test: the native tests (with AddressSanitizer and
# UndefinedBehaviorSanitizer) and the Windows tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh

jobs=$(nproc)
export ORVIK_BUILD_ROOT="$PWD/build"

echo "== native build (sanitizers on)"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug -DORVIK_SANITIZE=ON >/dev/null
cmake --build build/native -j"$jobs"

echo "== Windows product build (i686, 32-bit Setup.exe)"
cmake -S . -B build/win32 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
      -DORVIK_PRODUCT_ONLY=ON >/dev/null
cmake --build build/win32 -j"$jobs"
setup_kind=$(file build/win32/Setup.exe)
echo "$setup_kind"
grep -q 'PE32 executable (GUI) Intel 80386' <<< "$setup_kind"

echo "== Windows test build (x86_64, run under Wine)"
cmake -S . -B build/win64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake >/dev/null
cmake --build build/win64 -j"$jobs"

status=0
echo "== native tests"
(cd build/native && ctest --output-on-failure -j"$jobs") || status=1
# The fault sweep's figures (its test prints them; ctest keeps passing tests' output in its log).
grep -h '^fault sweep' build/native/Testing/Temporary/LastTest.log || echo "fault sweep: no figures (did it run?)"

if [ -f scripts/fuzz.sh ]; then
    echo "== short fuzz runs of every reader of outside input"
    bash scripts/fuzz.sh 8 || status=1
fi

echo "== Windows tests under Wine"
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh tests fresh
(cd build/win64 && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure) || status=1
wineserver -k 2>/dev/null || true
exit $status
