#!/usr/bin/env bash
# Benchmarks Orvik Setup against the baselines users know and prints the ratios, measured side by
# side in one run (not part of the test command; the full run takes a good half hour):
#   1. install:  Setup.exe /SILENT into a simulated Delphi XE7 against xcopy /E /I /Q /K of the same trees
#   2. removal:  Setup.exe /REMOVE /SILENT against rmdir /S /Q of the same folders
#   3. start-up: Setup.exe /SMOKE against a minimal Win32 program showing an empty window (EmptyWindow /SMOKE)
#   4. resampling: Stretch (Lanczos3) against ImageMagick's Lanczos resize, one thread each, natively
#   5. memory: the peak working set of the install run
# plus the registry calls per logged file, counted from a traced install and removal.
#   6. scale (--only scale): install and removal against xcopy and rmdir at 1,000, 10,000 and 50,000
#      files of 30,000 bytes (25 to a folder; the largest 1.5 GB), to show that the cost per file stays
#      flat; the curve goes to build/bench-results/scale.tsv (one row per size, kept across runs, so
#      the sizes can be measured one at a time), scale.md (a table) and scale.svg (a plot, by gnuplot).
#   7. transaction (--only transaction): what the install's transaction costs, each against its
#      baseline, in one run: a first install against xcopy at each of --sizes (default 10,000; the
#      scale run's rounds); an upgrade of a --library-file library (default 10,000) to its next
#      version against xcopy of the new files + rmdir of the old ones; and an install that fails at
#      90 % of its copy (a target file held open) against rmdir of what it had copied by then;
#      --library 0 leaves out the last two.
#
# Usage: scripts/bench.sh [--quick] [--rounds N] [--files N --folders N --bytes N] [--only install|startup|resample]
#        scripts/bench.sh --only scale [--sizes 1000,10000,50000] [--rounds N] [--large-rounds N]
#        scripts/bench.sh --only transaction [--sizes 10000,50000] [--library N] [--rounds N] [--large-rounds N]
#   the scale run: --rounds for the sizes below 50,000 files (default 3), --large-rounds from 50,000 on
#   (default 2).
#   default distribution: 10,000 bulk files in 400 folders of 15,000 bytes each (150 MB) besides the
#   sample library, 5 rounds; --quick: 1,000 files in 40 folders, 3 rounds.
# Where the kernel runs 32-bit code (scripts/runs-32bit-code.sh) and wine32 is there, it measures the
# product itself, the 32-bit build, under WoW64 (prefix build/wine-bench32); elsewhere the x86_64 build of
# the same sources (prefix build/wine-bench). The summary says which. The measuring tools are x86_64 either way.
# Builds in build/bench-*; the figures go to build/bench-results/.
# BENCH_SETUP_EXE=path measures that Setup.exe (a build for the same architecture) instead of this checkout's.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

files=10000 folders=400 bytes=15000 rounds=5 startup_rounds=15 only=all
sizes=1000,10000,50000 sizes_given=no large_rounds=2 rounds_given=no library=10000
given=("$@")  # the parsing below shifts them away; a run under xvfb-run gets them again
while [ $# -gt 0 ]; do
    case $1 in
        --sizes) sizes=$2; sizes_given=yes; shift ;;
        --library) library=$2; shift ;;
        --large-rounds) large_rounds=$2; shift ;;
        --quick) files=1000 folders=40 rounds=3 startup_rounds=9 ;;
        --rounds) rounds=$2; rounds_given=yes; shift ;;
        --files) files=$2; shift ;;
        --folders) folders=$2; shift ;;
        --bytes) bytes=$2; shift ;;
        --only) only=$2; shift ;;
        *) echo "usage: $0 [--quick] [--rounds N] [--files N --folders N --bytes N] [--only install|startup|resample]" >&2
           exit 2 ;;
    esac
    shift
done

# Windows need a display: without one, the whole run goes under a virtual one.
if [ -z "${DISPLAY:-}" ] && [ "$only" != resample ] && [ "$only" != scale-report ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "${given[@]}"
fi
case $only in scale | transaction) [ "$rounds_given" = no ] && rounds=3 ;; esac
[ "$only" = transaction ] && [ "$sizes_given" = no ] && sizes=10000
# The bounds: 1.3 for the 10,000-file run, tighter along the cost curve, and tighter again for
# the transaction's own figures.
install_bound=1.3 removal_bound=1.3
[ "$only" = scale ] && install_bound=1.1 removal_bound=1.2
[ "$only" = transaction ] && install_bound=1.0 removal_bound=1.2

bash scripts/bootstrap.sh >/dev/null
export ORVIK_BUILD_ROOT="$root/build"
results="$root/build/bench-results"
mkdir -p "$results"
summary="$results/summary.txt"
: > "$summary"
say() { echo "$*" | tee -a "$summary"; }

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { printf "%s-%s", lo, hi }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
# The median of column a / column b over the rows of a rounds file.
paired_ratio() { awk -v a="$1" -v b="$2" '$b > 0 { printf "%.6f\n", $a / $b }' "$3" | median | awk '{ printf "%.2f", $1 }'; }
verdict() { awk -v r="$1" -v bound="$2" 'BEGIN { print (r + 0 <= bound + 0 ? "meets" : "misses") }'; }

say "== Orvik Setup benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
say "   commit $(git rev-parse --short HEAD)$(git diff --quiet HEAD -- src || echo ' with uncommitted changes in src'); Setup.exe: ${BENCH_SETUP_EXE:-built from this checkout}"

# ---------------------------------------------------------------- resampling, natively
run_resample() {
    echo "== building ResampleBench (Release, Google Benchmark)"
    cmake -S bench -B build/bench-native -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build/bench-native -j2 --target ResampleBench >/dev/null
    local img="$results/images"
    mkdir -p "$img"
    build/bench-native/ResampleBench --write-images="$img"
    build/bench-native/ResampleBench --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
        --benchmark_min_time=0.5 --benchmark_out="$results/stretch.csv" --benchmark_out_format=csv 2>/dev/null \
        | tee "$results/stretch.txt"
    local im
    for im in convert-im6.q16 magick convert; do command -v "$im" >/dev/null 2>&1 && break; done
    export MAGICK_THREAD_LIMIT=1
    local -A source=([down]=large.bmp [up]=small.bmp) size=([down]=1000x750 [up]=3000x2250)
    local compare
    compare=$(command -v compare-im6.q16 || command -v compare || true)
    for kind in down up; do
        # ImageMagick's resize alone: the same command without the resize, subtracted.
        hyperfine -N --warmup 1 --runs 7 --export-csv "$results/magick-$kind.csv" \
            "$im -limit thread 1 $img/${source[$kind]} -filter Lanczos -resize ${size[$kind]}! null:" \
            "$im -limit thread 1 $img/${source[$kind]} null:" >/dev/null
        "$im" -limit thread 1 "$img/${source[$kind]}" -filter Lanczos -resize "${size[$kind]}!" "BMP3:$img/magick-$kind.bmp"
        # Google Benchmark's CSV: name,iterations,real_time,cpu_time,time_unit,...; the name is quoted.
        local ours_wall ours_cpu
        ours_wall=$(grep "/$kind/.*_median\"" "$results/stretch.csv" | cut -d, -f3)
        ours_cpu=$(grep "/$kind/.*_median\"" "$results/stretch.csv" | cut -d, -f4)
        # hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds).
        local magick_wall magick_cpu
        # Wall times on a busy machine: the fastest run of each, as the median may go below zero.
        magick_wall=$(awk -F, 'NR == 2 { full = $7 } NR == 3 { print (full - $7) * 1000 }' "$results/magick-$kind.csv")
        magick_cpu=$(awk -F, 'NR == 2 { full = $5 + $6 } NR == 3 { print (full - $5 - $6) * 1000 }' "$results/magick-$kind.csv")
        local psnr="(compare not found)"
        [ -n "$compare" ] && psnr="$("$compare" -metric PSNR "$img/stretch-$kind.bmp" "$img/magick-$kind.bmp" null: 2>&1 || true) dB"
        say "resample $kind (${source[$kind]} -> ${size[$kind]}): Stretch ${ours_wall} ms wall / ${ours_cpu} ms cpu;" \
            "ImageMagick resize alone $(printf %.1f "$magick_wall") ms wall / $(printf %.1f "$magick_cpu") ms cpu;" \
            "ratio Stretch/ImageMagick wall $(ratio "$ours_wall" "$magick_wall"), cpu $(ratio "$ours_cpu" "$magick_cpu")" \
            "(bound < 1: $(verdict "$(ratio "$ours_cpu" "$magick_cpu")" 0.999) on cpu); difference PSNR $psnr"
    done
}

# ---------------------------------------------------------------- Wine: install, removal, start-up
prepare_wine() {
    local prefix=bench toolchain=cmake/mingw-x86_64.cmake
    setup_build=build/bench-win64
    measured="the x86_64 build of the same sources (this kernel runs no 32-bit code)"
    if bash scripts/runs-32bit-code.sh && [ -x /usr/lib/wine/wine ]; then
        prefix=bench32 toolchain=cmake/mingw-i686.cmake setup_build=build/bench-win32
        measured="the 32-bit product build (i686) under WoW64"
        export ORVIK_WINELOADER=/usr/lib/wine/wine  # the prefix gets its 32-bit side
    fi
    say "   Setup.exe measured: ${BENCH_SETUP_EXE:-$measured}"
    echo "== building Setup.exe (Release, $measured) and the tools"
    cmake -S . -B "$setup_build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
          -DORVIK_PRODUCT_ONLY=ON >/dev/null
    cmake --build "$setup_build" -j2 --target Setup voRuzedi >/dev/null
    cmake -S bench -B build/bench-tools -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >/dev/null
    cmake --build build/bench-tools -j2 >/dev/null

    echo "== the Wine prefix build/wine-$prefix with a simulated Delphi XE7"
    # shellcheck source=scripts/wine-env.sh
    source scripts/wine-env.sh "$prefix"
    # The seeding waits for the server to end, so a server kept from an earlier run goes first.
    wineserver -k 2>/dev/null || true
    bash tests/e2e/fixtures/seed-ide.sh
    wineserver -p   # then one server for the whole run, not one start per program
    trap 'wineserver -k 2>/dev/null || true' EXIT
    drive="$WINEPREFIX/drive_c"
    work="$drive/OrvikBench"
    mkdir -p "$work"
    cp build/bench-tools/BenchLauncher.exe build/bench-tools/EmptyWindow.exe build/bench-tools/StepCost.exe "$work/"
    prepare_dist
}

# The distribution of the current size, Setup.exe in it, and the baselines' batch files for it.
prepare_dist() {
    dist="dist-$files-$folders-$bytes"
    setup="C:\\OrvikBench\\$dist\\Setup.exe"
    # One distribution per size, kept: laying out 10,000 files takes minutes.
    if [ ! -f "$work/$dist/.bench-complete" ]; then
        echo "== a distribution with $files bulk files in $folders folders of $bytes bytes (takes minutes)"
        bash tests/e2e/fixtures/make-dist.sh "$work/$dist" "$files" "$folders" "$bytes"
        touch "$work/$dist/.bench-complete"
    fi
    # BENCH_SETUP_EXE: another Setup.exe (same architecture) to measure in place of this checkout's, to compare a change.
    cp "${BENCH_SETUP_EXE:-$setup_build/Setup.exe}" "$work/$dist/Setup.exe"
    cp "$setup_build/voRuzedi.exe" "$work/$dist/tessel/voRuzedi.exe"
    groups=(Package Units Include Source Demos Help Doc)
    { printf '@echo off\r\n'
      for g in "${groups[@]}"; do
          printf 'xcopy "C:\\OrvikBench\\%s\\%s" "C:\\OrvikBench\\xcopy\\%s" /E /I /Q /K >NUL\r\n' "$dist" "$g" "$g"
      done; } > "$work/xcopy.bat"
    { printf '@echo off\r\n'
      for g in "${groups[@]}"; do printf 'rmdir /S /Q "C:\\OrvikBench\\xcopy\\%s"\r\n' "$g"; done; } > "$work/rmdir.bat"
}

# The 64-bit loader starts the 32-bit Setup.exe too: Wine hands it to its 32-bit side.
wine() { /usr/lib/wine/wine64 "$@"; }
logkey='HKCU\software\Marrowind\Orvik\Install\DelphiDelphi XE7\Log'
# One measured run through the launcher: prints "wall_ms exit peak_ws_kb". The data the run before
# wrote goes to the disk first (not timed): otherwise its write-back runs into whichever command comes
# next, and the same install takes 3 s in one round and 9 s in the next.
measure() {
    local line
    sync
    line=$(wine 'C:\OrvikBench\BenchLauncher.exe' run "$@" | tr -d '\r' | grep wall_ms=)
    sed -E 's/.*wall_ms=([0-9.]+) exit=([0-9]+) peak_ws_kb=([0-9]+).*/\1 \2 \3/' <<< "$line"
}
check_exit() {  # $1: what, $2: exit code
    if [ "$2" != 0 ]; then echo "bench: $1 ended with exit code $2" >&2; exit 1; fi
}
installed_files() { find "$drive/users/Public/Documents/Embarcadero/Studio/15.0" "$drive/users/$(ls "$drive/users" | grep -v Public | head -1)/Documents/Embarcadero/Studio/Projects" "$drive/Program Files (x86)/Embarcadero/Studio/15.0/include/windows" -type f 2>/dev/null | wc -l; }

run_install() {
    echo "== install and removal: warming up (the first run also installs the add-on)"
    wine "$setup" /REMOVE /SILENT >/dev/null 2>&1 || true
    rm -rf "$work/xcopy"
    local r
    r=$(measure "$setup" /SILENT); check_exit "install (warm-up)" "$(cut -d' ' -f2 <<< "$r")"
    local logged
    logged=$(( $(wine reg query "$logkey" /v FileCount 2>/dev/null | tr -d '\r' | awk '/FileCount/ { print $3 }') ))
    local copied
    copied=$(installed_files)
    r=$(measure "$setup" /REMOVE /SILENT); check_exit "removal (warm-up)" "$(cut -d' ' -f2 <<< "$r")"
    r=$(measure cmd /c 'C:\OrvikBench\xcopy.bat'); check_exit "xcopy (warm-up)" "$(cut -d' ' -f2 <<< "$r")"
    local xcopied
    xcopied=$(find "$work/xcopy" -type f | wc -l)
    r=$(measure cmd /c 'C:\OrvikBench\rmdir.bat'); check_exit "rmdir (warm-up)" "$(cut -d' ' -f2 <<< "$r")"
    say "install: Setup logs $logged files ($copied files in the IDE's folders afterwards); xcopy copies $xcopied"

    : > "$results/rounds.txt"
    local i install xcopy remove rmdir
    for ((i = 1; i <= rounds; i++)); do
        install=$(measure "$setup" /SILENT); check_exit install "$(cut -d' ' -f2 <<< "$install")"
        xcopy=$(measure cmd /c 'C:\OrvikBench\xcopy.bat'); check_exit xcopy "$(cut -d' ' -f2 <<< "$xcopy")"
        remove=$(measure "$setup" /REMOVE /SILENT); check_exit removal "$(cut -d' ' -f2 <<< "$remove")"
        rmdir=$(measure cmd /c 'C:\OrvikBench\rmdir.bat'); check_exit rmdir "$(cut -d' ' -f2 <<< "$rmdir")"
        echo "round $i: install ${install%% *} ms, xcopy ${xcopy%% *} ms, remove ${remove%% *} ms," \
             "rmdir ${rmdir%% *} ms, install peak working set $(cut -d' ' -f3 <<< "$install") KB, load $(cut -d' ' -f1 /proc/loadavg)" \
            | tee -a "$results/rounds.txt"
        echo "$install $xcopy $remove $rmdir" >> "$results/rounds.raw"
    done
    local raw="$results/rounds.raw.now"
    tail -n "$rounds" "$results/rounds.raw" > "$raw"
    local mi mx mr md
    mi=$(awk '{ print $1 }' "$raw" | median); mx=$(awk '{ print $4 }' "$raw" | median)
    mr=$(awk '{ print $7 }' "$raw" | median); md=$(awk '{ print $10 }' "$raw" | median)
    # The ratio is the median of the rounds' own ratios: each round times both sides within a minute,
    # while the times of the same side drift from round to round (the disk's write-back, other
    # work on the machine), and a ratio of the two medians could pair one round's install with
    # another round's xcopy.
    local ri rr
    ri=$(paired_ratio 1 4 "$raw"); rr=$(paired_ratio 7 10 "$raw")
    local per_round_i per_round_r
    per_round_i=$(awk '{ printf "%.2f\n", $1 / $4 }' "$raw" | range)
    per_round_r=$(awk '{ printf "%.2f\n", $7 / $10 }' "$raw" | range)
    say "install: Setup /SILENT median $mi ms (range $(awk '{ print $1 }' "$raw" | range)), xcopy median $mx ms" \
        "(range $(awk '{ print $4 }' "$raw" | range)); ratio $ri (per round $per_round_i; bound $install_bound: $(verdict "$ri" "$install_bound"))"
    say "removal: Setup /REMOVE /SILENT median $mr ms (range $(awk '{ print $7 }' "$raw" | range)), rmdir median $md ms" \
        "(range $(awk '{ print $10 }' "$raw" | range)); ratio $rr (per round $per_round_r; bound $removal_bound: $(verdict "$rr" "$removal_bound"))"
    say "memory: peak working set of the install run median $(awk '{ print $3 }' "$raw" | median) KB" \
        "(range $(awk '{ print $3 }' "$raw" | range)); of the removal $(awk '{ print $9 }' "$raw" | median) KB"

    # The transaction's run is long enough without the traced runs.
    [ "$only" = transaction ] && return
    echo "== registry calls per logged file (WINEDEBUG=+reg: every registry call reaching Wine's ntdll)"
    WINEDEBUG=+reg wine "$setup" /SILENT 2> "$results/reg-install.trace" >/dev/null || true
    WINEDEBUG=+reg wine "$setup" /REMOVE /SILENT 2> "$results/reg-remove.trace" >/dev/null || true
    local kind
    for kind in install remove; do
        # Two requests are traced only above ntdll: NtQueryKey (under RegQueryInfoKey) and
        # NtEnumerateKey (under RegEnumKeyEx); they are counted by those names.
        grep -oE 'trace:reg:(Nt[A-Za-z]+|RegQueryInfoKey[AW]|RegEnumKeyEx[AW]) \(' "$results/reg-$kind.trace" \
            | sed -E 's/trace:reg://; s/ \(//; s/^RegQueryInfoKey[AW]$/NtQueryKey/; s/^RegEnumKeyEx[AW]$/NtEnumerateKey/' \
            | sort | uniq -c | sort -rn > "$results/reg-$kind.counts"
        local total
        total=$(awk '{ s += $1 } END { print s + 0 }' "$results/reg-$kind.counts")
        say "registry ($kind): $total calls, $(ratio "$total" "$logged") per logged file;" \
            "$(awk -v n="$logged" '{ printf "%s %.2f, ", $2, $1 / n }' "$results/reg-$kind.counts" | sed 's/, $//')"
        measured[reg_$kind]=$total
    done
    rm -f "$results"/reg-*.trace
    measured[logged]=$logged measured[install]=$mi measured[xcopy]=$mx measured[removal]=$mr measured[rmdir]=$md
    measured[install_rounds]=$per_round_i measured[removal_rounds]=$per_round_r
    measured[install_ratio]=$ri measured[removal_ratio]=$rr
    measured[ws_install]=$(awk '{ print $3 }' "$raw" | median) measured[ws_removal]=$(awk '{ print $9 }' "$raw" | median)
    [ "$only" = scale ] && return
    echo "== what one installed file costs, call by call (StepCost, 2,000 files in folders of 25)"
    wine 'C:\OrvikBench\StepCost.exe' 'C:\OrvikBench\probe' 2000 "$bytes" | tr -d '\r' | tee "$results/stepcost.txt"
}

run_startup() {
    echo "== start-up: Setup.exe /SMOKE against EmptyWindow.exe /SMOKE, alternating, $startup_rounds rounds"
    wine 'C:\OrvikBench\BenchLauncher.exe' alternate "$startup_rounds" "$setup" /SMOKE -- \
        'C:\OrvikBench\EmptyWindow.exe' /SMOKE | tr -d '\r' | tee "$results/startup.txt"
    local line
    line=$(grep median_a_ms "$results/startup.txt")
    local a b
    a=$(sed -E 's/.*median_a_ms=([0-9.]+).*/\1/' <<< "$line"); b=$(sed -E 's/.*median_b_ms=([0-9.]+).*/\1/' <<< "$line")
    local rs
    rs=$(ratio "$a" "$b")
    say "start-up: Setup /SMOKE median $a ms (range $(grep '^A ' "$results/startup.txt" | sed -E 's/.*wall_ms=([0-9.]+).*/\1/' | range))," \
        "empty window median $b ms (range $(grep '^B ' "$results/startup.txt" | sed -E 's/.*wall_ms=([0-9.]+).*/\1/' | range));" \
        "ratio $rs (bound 1.5: $(verdict "$rs" 1.5)); peak working set $(grep '^A ' "$results/startup.txt" | sed -E 's/.*peak_ws_kb=([0-9]+).*/\1/' | median) KB" \
        "against $(grep '^B ' "$results/startup.txt" | sed -E 's/.*peak_ws_kb=([0-9]+).*/\1/' | median) KB"
}

# ---------------------------------------------------------------- the cost curve
declare -A measured
run_scale() {
    local table="$results/scale.tsv"
    local header="files	folders	bytes	logged	rounds	install_ms	xcopy_ms	install_ratio	install_round_ratios	removal_ms	rmdir_ms	removal_ratio	removal_round_ratios	reg_install_calls	reg_removal_calls	ws_install_kb	ws_removal_kb	load	when	commit"
    [ -f "$table" ] && [ "$(head -1 "$table")" = "$header" ] || echo "$header" > "$table"
    local size base_rounds=$rounds
    for size in ${sizes//,/ }; do
        files=$size folders=$(( (size + 24) / 25 )) bytes=30000
        rounds=$base_rounds
        [ "$size" -ge 50000 ] && rounds=$large_rounds
        say "== scale: $files files in $folders folders of $bytes bytes, $rounds rounds, load $(cut -d' ' -f1-3 /proc/loadavg)"
        prepare_dist
        run_install
        # One row per size: a later run of the same size replaces the earlier one.
        awk -F'\t' -v n="$files" 'NR == 1 || $1 != n' "$table" > "$table.new"
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' \
            "$files" "$folders" "$bytes" "${measured[logged]}" "$rounds" "${measured[install]}" "${measured[xcopy]}" \
            "${measured[install_ratio]}" "${measured[install_rounds]}" \
            "${measured[removal]}" "${measured[rmdir]}" "${measured[removal_ratio]}" \
            "${measured[removal_rounds]}" "${measured[reg_install]}" "${measured[reg_remove]}" \
            "${measured[ws_install]}" "${measured[ws_removal]}" "$(cut -d' ' -f1 /proc/loadavg)" \
            "$(date -u '+%Y-%m-%d %H:%M')" "$(git rev-parse --short HEAD)" >> "$table.new"
        { head -1 "$table.new"; tail -n +2 "$table.new" | sort -n; } > "$table"
        rm -f "$table.new"
    done
    scale_report "$table"
}

# The table of the curve as markdown, and the plot.
scale_report() {
    local table=$1
    awk -F'\t' 'function grouped(n,   s, r) {
            s = sprintf("%d", n); r = ""
            while (length(s) > 3) { r = "," substr(s, length(s) - 2) r; s = substr(s, 1, length(s) - 3) }
            return s r }
        # Registry calls per logged file: of the whole run, and of the files added since the size
        # before (which leaves out what a run costs whatever its size: Wine starting the program).
        NR == 1 { next }
        { mb = $1 * $3 / 1e6
          ai = n ? sprintf(" (%.2f)", ($14 - pi) / ($4 - pl)) : ""
          ar = n ? sprintf(" (%.2f)", ($15 - pr) / ($4 - pl)) : ""
          printf "| %s files, %s MB | %d | %.2f s | %.2f s | **%.2f** (%s) | %.2f s | %.2f s | **%.2f** (%s) | %.2f%s | %.2f%s | %.1f / %.1f MB | %s |\n",
              grouped($1), (mb >= 1000 ? sprintf("%.2f G", mb / 1000) : sprintf("%d", mb)), $5, $6 / 1000, $7 / 1000, $8, $9,
              $10 / 1000, $11 / 1000, $12, $13, $14 / $4, ai, $15 / $4, ar, $16 / 1024, $17 / 1024, $18
          n++; pi = $14; pr = $15; pl = $4 }' "$table" \
        | sed 's/ G MB/ GB/' > "$results/scale.rows"
    { echo "| Distribution | Rounds | Install | xcopy | Ratio: median of the rounds (range) | Removal | rmdir | Ratio: median of the rounds (range) | Registry calls per logged file, install (per file added) | Removal (per file added) | Peak working set, install / removal | Load |"
      echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
      cat "$results/scale.rows"; } > "$results/scale.md"
    rm -f "$results/scale.rows"
    # Per file, in milliseconds: flat lines are what the curve must show.
    awk -F'\t' 'NR > 1 { printf "%s %.4f %.4f %.4f %.4f %s %s\n", $1, $6 / $4, $7 / $4, $10 / $4, $11 / $4, $8, $12 }' \
        "$table" > "$results/scale.dat"
    if ! command -v gnuplot >/dev/null 2>&1; then
        echo "== installing gnuplot (Debian's gnuplot-nox) for the plot"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo=sudo
        $sudo apt-get update -q >/dev/null
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends gnuplot-nox >/dev/null
    fi
    gnuplot <<PLOT
set terminal svg size 960,420 dynamic font "sans,12" background rgb "white"
set output "$results/scale.svg"
set multiplot layout 1,2
set logscale x
set xlabel "files in the distribution (30,000 bytes each)"
set grid
set key below
set xrange [500:100000]
set ylabel "milliseconds per logged file"
set yrange [0:*]
set title "Time per file"
plot "$results/scale.dat" using 1:2 with linespoints lw 2 pt 7 title "Setup install", \
     "" using 1:3 with linespoints lw 2 pt 6 dt 2 title "xcopy", \
     "" using 1:4 with linespoints lw 2 pt 5 title "Setup removal", \
     "" using 1:5 with linespoints lw 2 pt 4 dt 2 title "rmdir"
set title "Ratio to the baseline (medians)"
set ylabel "Setup / baseline"
set yrange [0:1.6]
plot "$results/scale.dat" using 1:6 with linespoints lw 2 pt 7 title "install / xcopy", \
     "" using 1:7 with linespoints lw 2 pt 5 title "removal / rmdir", \
     1.1 with lines dt 3 lc rgb "#1f77b4" title "install bound 1.1", \
     1.2 with lines dt 3 lc rgb "#d62728" title "removal bound 1.2"
unset multiplot
PLOT
    say "scale: table $results/scale.md, plot $results/scale.svg"
    cat "$results/scale.md" | tee -a "$summary"
}

# shellcheck source=scripts/bench-transaction.sh
source scripts/bench-transaction.sh

rm -f "$results/rounds.raw"
case $only in
    scale) prepare_wine; run_scale ;;
    all) run_resample; prepare_wine; run_startup; run_install ;;
    resample) run_resample ;;
    startup) prepare_wine; run_startup ;;
    install) prepare_wine; run_install ;;
    transaction) prepare_wine; run_transaction ;;
    scale-report) scale_report "$results/scale.tsv" ;;
    *) echo "unknown part $only" >&2; exit 2 ;;
esac
say "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "================ Ratios ================"
cat "$summary"
