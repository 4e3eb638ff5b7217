# shellcheck shell=bash disable=SC2154  # the variables are bench.sh's
# The transaction's part of scripts/bench.sh (--only transaction), sourced by it: it uses its
# measure, prepare_dist, run_install and the helpers beside them.
#   first install: run_install (install against xcopy) at each of --sizes, as the scale run does it;
#   upgrade:       the library of --library files installed, then its next version
#                  (make-dist.sh --next) installed over it, against one batch that xcopies the next
#                  version's groups and removes the first one's copies with rmdir /S /Q;
#   rollback:      an install that fails at 90 % of its copy, where a file of the user's stands at a
#                  target path and is held open without FILE_SHARE_DELETE (BenchLauncher --hold), so
#                  that it cannot be set aside; the rollback is timed from the run's log entry of that
#                  file (BenchLauncher --mark) to the run's end, against rmdir /S /Q of what the run had
#                  copied by then (bench/rollback-plan.py lays that out from a complete install's log).
# Rounds alternate the run and its baseline, as everywhere in the benchmark.

# Fields of the launcher's line beyond measure's: "mark_ms after_mark_ms".
measure_marked() {
    local line
    sync
    line=$(wine 'C:\OrvikBench\BenchLauncher.exe' run "$@" | tr -d '\r' | grep wall_ms=)
    sed -E 's/.*wall_ms=([0-9.]+) exit=([0-9]+) peak_ws_kb=([0-9]+).* mark_ms=([-0-9.]+) after_mark_ms=([-0-9.]+).*/\1 \2 \3 \4 \5/' <<< "$line"
}

# Says the medians and the ratio of one measurement: $1 what, $2 baseline's name, $3 bound,
# $4 raw file, $5 and $6 the columns of the run and the baseline.
say_ratio() {
    local what=$1 base=$2 bound=$3 raw=$4 a=$5 b=$6
    local r
    r=$(paired_ratio "$a" "$b" "$raw")
    say "$what median $(awk -v c="$a" '{ print $c }' "$raw" | median) ms (range $(awk -v c="$a" '{ print $c }' "$raw" | range))," \
        "$base median $(awk -v c="$b" '{ print $c }' "$raw" | median) ms (range $(awk -v c="$b" '{ print $c }' "$raw" | range));" \
        "ratio $r (per round $(awk -v a="$a" -v b="$b" '{ printf "%.2f\n", $a / $b }' "$raw" | range);" \
        "bound $bound: $(verdict "$r" "$bound")); load $(awk '{ print $NF }' "$raw" | range)"
}

# Removes whatever installation the log holds (not timed).
remove_installed() {
    wine "$setup" /REMOVE /SILENT >/dev/null 2>&1 || true
}

run_upgrade() {
    local next="dist-next-$files-$folders-$bytes"
    local setup_next="C:\\OrvikBench\\$next\\Setup.exe"
    if [ ! -f "$work/$next/.bench-complete" ]; then
        echo "== the next version of that distribution (takes minutes)"
        bash tests/e2e/fixtures/make-dist.sh --next "$work/$next" "$files" "$folders" "$bytes"
        touch "$work/$next/.bench-complete"
    fi
    cp "${BENCH_SETUP_EXE:-$setup_build/Setup.exe}" "$work/$next/Setup.exe"
    cp "$setup_build/voRuzedi.exe" "$work/$next/tessel/voRuzedi.exe"
    # The baseline: the next version's groups copied, the first version's copies removed.
    { printf '@echo off\r\n'
      for g in "${groups[@]}"; do
          printf 'xcopy "C:\\OrvikBench\\%s\\%s" "C:\\OrvikBench\\xcopy\\%s" /E /I /Q /K >NUL\r\n' "$next" "$g" "$g"
      done
      for g in "${groups[@]}"; do printf 'rmdir /S /Q "C:\\OrvikBench\\xcopy-old\\%s"\r\n' "$g"; done
    } > "$work/upgrade.bat"
    lay_out_old() {  # the first version's copies for the baseline, not timed
        rm -rf "$work/xcopy" "$work/xcopy-old"
        mkdir -p "$work/xcopy-old"
        local g
        for g in "${groups[@]}"; do cp -a "$work/$dist/$g" "$work/xcopy-old/$g"; done
    }

    echo "== upgrade: $files bulk files, warming up"
    remove_installed
    local r
    r=$(measure "$setup" /SILENT); check_exit "install of the first version" "$(cut -d' ' -f2 <<< "$r")"
    r=$(measure "$setup_next" /SILENT); check_exit "upgrade (warm-up)" "$(cut -d' ' -f2 <<< "$r")"
    local logged
    logged=$(( $(wine reg query "$logkey" /v FileCount 2>/dev/null | tr -d '\r' | awk '/FileCount/ { print $3 }') ))
    local bpl="$drive/users/Public/Documents/Embarcadero/Studio/15.0/Bpl"
    if [ -e "$bpl/OrvikD210.bpl" ] || [ ! -e "$bpl/OrvikD220.bpl" ]; then
        echo "bench: the upgrade did not replace the design package" >&2; exit 1
    fi
    lay_out_old
    r=$(measure cmd /c 'C:\OrvikBench\upgrade.bat'); check_exit "upgrade baseline (warm-up)" "$(cut -d' ' -f2 <<< "$r")"
    say "upgrade: the next version logs $logged files; the baseline leaves $(find "$work/xcopy" -type f | wc -l) files" \
        "and $(find "$work/xcopy-old" -type f 2>/dev/null | wc -l) of the first version"

    local raw="$results/upgrade.raw"
    : > "$raw"
    local i upgrade base
    for ((i = 1; i <= rounds; i++)); do
        remove_installed
        r=$(measure "$setup" /SILENT); check_exit "install of the first version" "$(cut -d' ' -f2 <<< "$r")"
        upgrade=$(measure "$setup_next" /SILENT); check_exit upgrade "$(cut -d' ' -f2 <<< "$upgrade")"
        lay_out_old
        base=$(measure cmd /c 'C:\OrvikBench\upgrade.bat'); check_exit "upgrade baseline" "$(cut -d' ' -f2 <<< "$base")"
        echo "round $i: upgrade ${upgrade%% *} ms, xcopy + rmdir ${base%% *} ms (first install ${r%% *} ms)," \
             "load $(cut -d' ' -f1 /proc/loadavg)" | tee -a "$results/rounds.txt"
        echo "$upgrade $base $(cut -d' ' -f1 /proc/loadavg)" >> "$raw"
    done
    say_ratio "upgrade ($files bulk files): Setup /SILENT of the next version" "xcopy of its files + rmdir of the old" 1.0 "$raw" 1 4
    rm -rf "$work/xcopy" "$work/xcopy-old"
    remove_installed
}

run_rollback() {
    local plan="$work/rollback"
    echo "== rollback at 90 %: $files bulk files; a complete install first, for the copy's order"
    remove_installed
    local r
    r=$(measure "$setup" /SILENT); check_exit "install (for the order)" "$(cut -d' ' -f2 <<< "$r")"
    wine reg query "$logkey" | tr -d '\r' > "$results/rollback-log.txt"
    python3 bench/rollback-plan.py "$results/rollback-log.txt" "$drive" "$plan" 0.9 \
        | tee -a "$summary"
    remove_installed
    local held mark
    held=$(sed -n 1p "$plan/held.txt"); mark=$(sed -n 2p "$plan/held.txt")
    local held_unix
    held_unix="$drive/$(sed 's/^[Cc]:\\//; s/\\/\//g' <<< "$held")"
    # The folders the run would make on the way to the held file are there before it, the
    # user's file in the last one: a first install, which finds a file of the same name.
    lay_out_held() {
        mkdir -p "$(dirname "$held_unix")"
        head -c 30000 /dev/urandom > "$held_unix"
        cp "$held_unix" "$plan/held.copy"
    }
    clear_held() {  # the folders made for it go again, the outermost last
        rm -f "$held_unix"
        local folder
        tail -n +3 "$plan/held.txt" | tac | while read -r folder; do
            [ -n "$folder" ] && rmdir "$drive/$(sed 's/^[Cc]:\\//; s/\\/\//g' <<< "$folder")" 2>/dev/null || true
        done
    }
    local hold=(--hold "$held" --mark "${logkey#HKCU\\}" "$mark")
    ide_listing() {  # the files and folders in the IDE's part of the prefix, with their sizes
        find "$drive/users" "$drive/Program Files (x86)/Embarcadero" -printf '%p %s\n' 2>/dev/null | sort
    }
    check_rolled_back() {  # what the run leaves: the machine as it was, the user's file too
        if ! cmp -s "$held_unix" "$plan/held.copy" || ! ide_listing | cmp -s - "$plan/before.txt"; then
            echo "bench: the rollback left the IDE's folders other than they were, or changed the user's file:" >&2
            ide_listing | diff "$plan/before.txt" - | head -20 >&2
            exit 1
        fi
        if wine reg query 'HKCU\Software\Marrowind\Orvik\Install\Setup journal' >/dev/null 2>&1; then
            echo "bench: the rollback left its journal" >&2; exit 1
        fi
    }
    # What the run had copied, back in its places for the baseline (not timed).
    lay_out_copied() { cp -a "$plan/mirror/." "$drive/"; }

    echo "== rollback: warming up"
    ide_listing > "$plan/clean.txt"
    lay_out_held
    ide_listing > "$plan/before.txt"
    check_baseline() {  # rmdir took what was copied; the folders on the held file's way go too
        clear_held
        if ! ide_listing | cmp -s - "$plan/clean.txt"; then
            echo "bench: the rollback's baseline left the IDE's folders other than they were:" >&2
            ide_listing | diff "$plan/clean.txt" - | head -20 >&2
            exit 1
        fi
    }
    r=$(measure_marked "${hold[@]}" "$setup" /SILENT)
    [ "$(cut -d' ' -f2 <<< "$r")" = 1 ] || { echo "bench: the failing install ended with $(cut -d' ' -f2 <<< "$r"), not 1" >&2; exit 1; }
    check_rolled_back
    clear_held
    lay_out_copied
    r=$(measure cmd /c 'C:\OrvikBench\rollback\rmdir.bat'); check_exit "rmdir (warm-up)" "$(cut -d' ' -f2 <<< "$r")"
    check_baseline

    local raw="$results/rollback.raw"
    : > "$raw"
    local i failed base
    for ((i = 1; i <= rounds; i++)); do
        lay_out_held
        failed=$(measure_marked "${hold[@]}" "$setup" /SILENT)
        [ "$(cut -d' ' -f2 <<< "$failed")" = 1 ] || { echo "bench: the failing install ended with $(cut -d' ' -f2 <<< "$failed")" >&2; exit 1; }
        [ "$(cut -d' ' -f4 <<< "$failed")" != -1 ] || { echo "bench: the run's log entry $mark was never seen" >&2; exit 1; }
        check_rolled_back
        clear_held
        lay_out_copied
        base=$(measure cmd /c 'C:\OrvikBench\rollback\rmdir.bat'); check_exit rmdir "$(cut -d' ' -f2 <<< "$base")"
        check_baseline
        echo "round $i: failed install ${failed%% *} ms (copy to the failure $(cut -d' ' -f4 <<< "$failed") ms," \
             "rollback and end $(cut -d' ' -f5 <<< "$failed") ms), rmdir of the copied ${base%% *} ms," \
             "load $(cut -d' ' -f1 /proc/loadavg)" | tee -a "$results/rounds.txt"
        echo "$failed $base $(cut -d' ' -f1 /proc/loadavg)" >> "$raw"
    done
    # Columns: wall exit ws mark after_mark | wall exit ws | load
    say_ratio "rollback at 90 % ($files bulk files): from the failing file's log entry to the run's end" \
        "rmdir /S /Q of what it had copied" 0.5 "$raw" 5 6
    say "rollback: the whole failing run median $(awk '{ print $1 }' "$raw" | median) ms, of which the copy up to the" \
        "failure $(awk '{ print $4 }' "$raw" | median) ms"
}

run_transaction() {
    : > "$results/rounds.txt"
    local size base_rounds=$rounds
    for size in ${sizes//,/ }; do
        files=$size folders=$(( (size + 24) / 25 )) bytes=30000
        rounds=$base_rounds
        [ "$size" -ge 50000 ] && rounds=$large_rounds
        say "== first install: $files files in $folders folders of $bytes bytes, $rounds rounds, load $(cut -d' ' -f1-3 /proc/loadavg)"
        prepare_dist
        run_install
    done
    [ "$library" -gt 0 ] || return 0  # --library 0: the first installs alone
    files=$library folders=$(( (library + 24) / 25 )) bytes=30000 rounds=$base_rounds
    say "== upgrade and rollback: $files files in $folders folders of $bytes bytes, $rounds rounds, load $(cut -d' ' -f1-3 /proc/loadavg)"
    prepare_dist
    run_upgrade
    run_rollback
}
