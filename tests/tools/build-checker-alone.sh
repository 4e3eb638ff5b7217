#!/usr/bin/env bash
# orvik-check builds where GoogleTest is not installed (a vendor's pipeline):
# the tree configured as if the framework were missing, the checker built alone
# with the command the docs give, and run on the sample distribution.
set -euo pipefail
source=${1:?source tree}
out=${2:?scratch folder}
rm -rf "$out"
cmake -S "$source" -B "$out/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON > "$out.configure.log"
grep -q "Native tests off" "$out.configure.log" || { echo "FAIL: the tests were not left out"; exit 1; }
cmake --build "$out/build" --target orvik-check -j2 > "$out.build.log" || { tail -20 "$out.build.log"; exit 1; }
bash "$source/tests/e2e/fixtures/make-dist.sh" "$out/dist" > /dev/null
"$out/build/orvik-check" "$out/dist"
