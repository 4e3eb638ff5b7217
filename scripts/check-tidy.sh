#!/usr/bin/env bash
# clang-tidy (the checks of .clang-tidy) over every source of src/ and tools/, each file once, from
# the compile_commands.json of the builds given (default: the native build, then the i686 Windows
# build for what only it compiles: the Win32 platform, the window, the Windows tools). A mingw
# build is read with clang's target of that toolchain and its C++ headers. Any finding fails it.
#
#   scripts/check-tidy.sh [build folder...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[ $# -gt 0 ] || set -- "$root/build/native" "$root/build/win32"
jobs=${ORVIK_TIDY_JOBS:-4}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[ -n "$tidy" ] || { echo "clang-tidy is not installed (scripts/bootstrap.sh installs it)"; exit 1; }

status=0
seen=$(mktemp)
trap 'rm -f "$seen"' EXIT
for build in "$@"; do
    if [ ! -f "$build/compile_commands.json" ]; then
        echo "clang-tidy: no $build/compile_commands.json: configure that build first"
        status=1
        continue
    fi
    # The build's sources of src/ and tools/ not analysed in an earlier build, and its compiler.
    mapfile -t sources < <(python3 - "$build/compile_commands.json" "$root" "$seen" <<'EOF'
import json, os, sys
database, root, seen_file = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[3]
seen = set(open(seen_file).read().split())
entries = json.load(open(database))
compiler = (entries[0].get("arguments") or entries[0]["command"].split())[0] if entries else ""
print(compiler)
for entry in sorted({e["file"] for e in entries}):
    relative = os.path.relpath(os.path.realpath(entry), root)
    if relative.split(os.sep)[0] in ("src", "tools") and relative not in seen:
        print(relative)
EOF
    )
    compiler=${sources[0]}
    sources=("${sources[@]:1}")
    printf '%s\n' "${sources[@]}" >> "$seen"
    extra=(--extra-arg=-Wno-unknown-warning-option)  # the build's flags are GCC's
    case "$(basename "$compiler")" in
        *-w64-mingw32-*)
            triple=$(basename "$compiler" | sed -E 's/^(.*-w64-mingw32)-.*/\1/')
            extra+=(--extra-arg=--target="$triple")
            # clang finds the toolchain's C headers by the target, not GCC's C++ library: name its folders.
            while read -r folder; do
                case "$folder" in */c++*) extra+=(--extra-arg=-isystem"$folder") ;; esac
            done < <(echo | "$compiler" -E -x c++ - -v 2>&1 | sed -n '/^#include <...>/,/^End of search/p' | sed 's/^ //')
            ;;
    esac
    echo "clang-tidy: ${#sources[@]} files of src/ and tools/ from $(basename "$build")"
    [ ${#sources[@]} -gt 0 ] || continue
    report=$(printf '%s\n' "${sources[@]}" |
             xargs -P"$jobs" -n4 "$tidy" -p "$build" --quiet "${extra[@]}" 2>/dev/null) || true
    # Findings in this tree's files, and any file the analysis could not read; the system
    # headers' own declarations are not this code's.
    findings=$(grep -E "^($root/(src|tools)/.*: (warning|error): |.*\[clang-diagnostic-error)" <<< "$report" |
               sort -u || true)
    if [ -n "$findings" ]; then
        echo "$report"
        echo "clang-tidy: $(wc -l <<< "$findings") findings in $(basename "$build")"
        status=1
    fi
done
[ $status -ne 0 ] || echo "clang-tidy: no findings"
exit $status
