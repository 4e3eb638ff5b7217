#!/usr/bin/env bash
# Compares builds of Setup.exe (x86_64) on the benchmark's distribution: in every round each build
# installs once (its removal afterwards is not timed) and xcopy copies the same trees once, so that all
# of them meet the same load. Prints the median install time of each build and its ratio to xcopy.
# Run scripts/bench.sh (or --only install) first: it builds the tools, seeds the prefix and lays out
# the distribution this script uses.
#   bench/compare-setups.sh [--rounds N] [--files N --folders N --bytes N] Setup-a.exe Setup-b.exe ...
set -euo pipefail
cd "$(dirname "$0")/.."
files=10000 folders=400 bytes=15000 rounds=3
while [ $# -gt 0 ]; do
    case $1 in
        --rounds) rounds=$2; shift 2 ;;
        --files) files=$2; shift 2 ;;
        --folders) folders=$2; shift 2 ;;
        --bytes) bytes=$2; shift 2 ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--rounds N] [--files N --folders N --bytes N] Setup.exe..." >&2; exit 2; }
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --rounds "$rounds" --files "$files" --folders "$folders" \
        --bytes "$bytes" "$@"
fi
export ORVIK_BUILD_ROOT="$PWD/build"
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh bench
work="$WINEPREFIX/drive_c/OrvikBench"
dist="dist-$files-$folders-$bytes"
[ -f "$work/$dist/.bench-complete" ] && [ -f "$work/xcopy.bat" ] || { echo "run scripts/bench.sh first" >&2; exit 1; }
wine() { /usr/lib/wine/wine64 "$@"; }
# As in scripts/bench.sh: the data of the command before is on disk before the next is timed.
measure() {
    sync
    wine 'C:\OrvikBench\BenchLauncher.exe' run "$@" | tr -d '\r' | sed -nE 's/.*wall_ms=([0-9.]+) exit=([0-9]+).*/\1 \2/p'
}
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

wineserver -p 2>/dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT
setup="C:\\OrvikBench\\$dist\\Setup.exe"
wine "$setup" /REMOVE /SILENT >/dev/null 2>&1 || true
rm -rf "$work/xcopy"
out="build/bench-results/compare-setups.txt"
mkdir -p "$(dirname "$out")"
: > "$out"
for ((round = 0; round <= rounds; round++)); do  # round 0 warms up
    for ((v = 1; v <= $#; v++)); do
        cp "${!v}" "$work/$dist/Setup.exe"
        t=$(measure "$setup" /SILENT)
        [ "${t#* }" = 0 ] || { echo "install by ${!v} ended with ${t#* }" >&2; exit 1; }
        wine "$setup" /REMOVE /SILENT >/dev/null 2>&1
        [ "$round" -gt 0 ] && echo "$v ${t% *}" >> "$out"
        echo "round $round: $(basename "${!v}") ${t% *} ms"
    done
    t=$(measure cmd /c 'C:\OrvikBench\xcopy.bat')
    measure cmd /c 'C:\OrvikBench\rmdir.bat' >/dev/null
    [ "$round" -gt 0 ] && echo "0 ${t% *}" >> "$out"
    echo "round $round: xcopy ${t% *} ms, load $(cut -d' ' -f1 /proc/loadavg)"
done
base=$(awk '$1 == 0 { print $2 }' "$out" | median)
echo "xcopy: median $base ms"
for ((v = 1; v <= $#; v++)); do
    m=$(awk -v v="$v" '$1 == v { print $2 }' "$out" | median)
    echo "$(basename "${!v}"): median $m ms, ratio to xcopy $(awk -v a="$m" -v b="$base" 'BEGIN { printf "%.2f", a / b }')" \
        "(rounds: $(awk -v v="$v" '$1 == v { printf "%s ", $2 }' "$out"))"
done
