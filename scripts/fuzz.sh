#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for N seconds
# (default 8) over its corpus and its regression inputs. Fails on any crash,
# leak, sanitizer report or broken property.
#
#   scripts/fuzz.sh            short runs (the test command's)
#   scripts/fuzz.sh 600        ten minutes per target
#   scripts/fuzz.sh 60 bmp     only the named targets
#
# New inputs found during a run go to build/fuzz/corpus/<target>, never into
# the checked-in seeds; a crash input is written to build/fuzz/crashes/<target>/
# (copy it to fuzz/regressions/<target>/ once the fault is mended).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-8}
shift || true
build=${ORVIK_FUZZ_BUILD:-$root/build/fuzz}
jobs=${ORVIK_FUZZ_JOBS:-2}

configure=(-S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
           -DORVIK_FUZZ=ON)
# Until the native build includes cmake/Fuzz.cmake itself, bring it in as the project's include file.
if ! grep -qs 'Fuzz.cmake' "$root/CMakeLists.txt" "$root/cmake/Native.cmake"; then
    configure+=(-DCMAKE_PROJECT_INCLUDE="$root/cmake/Fuzz.cmake")
fi
echo "== fuzz build ($build)"
cmake "${configure[@]}" >/dev/null
cmake --build "$build" --target orvik_fuzz_all -j"$jobs" >/dev/null

mapfile -t targets < <(sed 's/^fuzz_//' "$build/fuzz-targets.txt" | grep -v '^$')
if [ $# -gt 0 ]; then targets=("$@"); fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0
for name in "${targets[@]}"; do
    exe=$build/fuzz_$name
    if [ ! -x "$exe" ]; then
        echo "fuzz $name: not built"; status=1; continue
    fi
    work=$build/corpus/$name
    crashes=$build/crashes/$name
    mkdir -p "$work" "$crashes"
    log=$build/fuzz-$name.log
    inputs=("$work")
    for dir in "fuzz/corpus/$name" "fuzz/regressions/$name"; do
        [ -d "$dir" ] && inputs+=("$root/$dir")
    done
    # Every regression input must pass on its own first, whatever the time budget.
    if [ -d "fuzz/regressions/$name" ] && [ -n "$(ls -A "fuzz/regressions/$name")" ]; then
        if ! "$exe" -runs=0 "$root/fuzz/regressions/$name"/* >"$log.regressions" 2>&1; then
            echo "fuzz $name: REGRESSION FAILED (see $log.regressions)"; status=1; continue
        fi
    fi
    dict=()
    [ -f "fuzz/dict/$name.dict" ] && dict=(-dict="$root/fuzz/dict/$name.dict")
    # Short runs (the test command's) start from a fixed seed, so a clean checkout explores the same inputs
    # on every machine, a slower one just fewer of them; longer runs explore from a random seed.
    seed=()
    if [ "$seconds" -le 30 ]; then seed=(-seed="${ORVIK_FUZZ_SEED:-1}"); fi
    if "$exe" "${inputs[@]}" "${dict[@]}" "${seed[@]}" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$crashes/" -print_final_stats=1 >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
        cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
        echo "fuzz $name: ok, ${runs:-?} executions in ${seconds}s, coverage ${cov:-?} edges"
    else
        echo "fuzz $name: CRASH (log $log, input in $crashes/)"
        grep -m3 -E 'PROPERTY FAILED|ERROR: |runtime error' "$log" | sed 's/^/    /' || true
        status=1
    fi
done
exit $status
