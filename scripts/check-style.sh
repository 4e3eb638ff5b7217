#!/usr/bin/env bash
# The tree's house rules that need no build: every tracked C++ file is formatted, and no include
# climbs out of its folder ("../" would reach past the layer targets' include paths).
# Exits 1 with a one-line hint per broken rule.
set -uo pipefail
cd "$(dirname "$0")/.."

status=0
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')

if [ "${#sources[@]}" -gt 0 ] && ! clang-format --dry-run --Werror "${sources[@]}" 2>/dev/null; then
    unformatted=()
    for file in "${sources[@]}"; do
        clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
    done
    printf 'not formatted: %s\n' "${unformatted[@]}"
    echo "hint: clang-format -i ${unformatted[*]}"
    status=1
fi

if climbing=$(git grep --untracked -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"\.\./' -- src tools tests fuzz bench); then
    echo "$climbing"
    echo "hint: include from the layer's root (e.g. \"common/Text.h\"), never with \"../\""
    status=1
fi
exit $status
