#!/usr/bin/env bash
# Builds every build and runs every test: the style and static checks, the native tests (with
# AddressSanitizer and UndefinedBehaviorSanitizer), the fault sweeps, the fuzz runs and the
# Windows tests under Wine. Ends with how long each stage took, so a slow one shows.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
stage_name=""
stage_start=0
timings=()
# Ends the stage under way (if any) and starts the next.
stage() {
    end_stage
    stage_name=$1
    stage_start=$SECONDS
    echo "== $1"
}
end_stage() {
    if [ -n "$stage_name" ]; then
        timings+=("$(printf '%6ds  %s' $((SECONDS - stage_start)) "$stage_name")")
    fi
    stage_name=""
}
print_timings() {
    end_stage
    echo "== time per stage"
    printf '%s\n' "${timings[@]}"
    printf '%6ds  total\n' $((SECONDS - started))
}
trap print_timings EXIT

stage "style (formatting, includes)"
bash scripts/check-style.sh

stage "bootstrap"
bash scripts/bootstrap.sh

jobs=$(nproc)
export ORVIK_BUILD_ROOT="$PWD/build"

stage "native build (sanitizers on)"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug -DORVIK_SANITIZE=ON >/dev/null
cmake --build build/native -j"$jobs"

# Where the kernel runs 32-bit code, the product build's own Windows tests run under 32-bit Wine too;
# elsewhere they are built (so they stay 32-bit clean) and the x86_64 build runs them.
runs_32bit=no
if bash scripts/runs-32bit-code.sh && [ -x /usr/lib/wine/wine ]; then runs_32bit=yes; fi

stage "Windows product build (i686, 32-bit Setup.exe and its Windows tests)"
cmake -S . -B build/win32 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
      -DORVIK_PRODUCT_ONLY=OFF >/dev/null
cmake --build build/win32 -j"$jobs"
setup_kind=$(file build/win32/Setup.exe)
echo "$setup_kind"
grep -q 'PE32 executable (GUI) Intel 80386' <<< "$setup_kind"

stage "Windows test build (x86_64, run under Wine)"
cmake -S . -B build/win64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake >/dev/null
cmake --build build/win64 -j"$jobs"

status=0
stage "clang-tidy (src/ and tools/, native and i686 builds)"
ORVIK_TIDY_JOBS=$jobs bash scripts/check-tidy.sh build/native build/win32 || status=1

stage "native tests"
(cd build/native && ctest --output-on-failure -j"$jobs" -E 'Sweep') || status=1

stage "fault sweeps"
(cd build/native && ctest --output-on-failure -j"$jobs" -R 'Sweep') || status=1
# The sweep's figures (its test prints them; ctest keeps passing tests' output in its log).
grep -h '^fault sweep' build/native/Testing/Temporary/LastTest.log || echo "fault sweep: no figures (did it run?)"

if [ -f scripts/fuzz.sh ]; then
    stage "short fuzz runs of every reader of outside input"
    bash scripts/fuzz.sh 8 || status=1
fi

stage "Windows tests under Wine (x86_64 build)"
if [ "$runs_32bit" = no ]; then
    echo "   (this kernel runs no 32-bit code: the x86_64 build of the same sources stands in for the 32-bit one)"
fi
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh tests fresh
(cd build/win64 && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure) || status=1
wineserver -k 2>/dev/null || true

if [ "$runs_32bit" = yes ]; then
    stage "Windows tests of the 32-bit build under 32-bit Wine"
    ORVIK_WINELOADER=/usr/lib/wine/wine source scripts/wine-env.sh tests32 fresh
    (cd build/win32 && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure) || status=1
    wineserver -k 2>/dev/null || true
fi
exit $status
