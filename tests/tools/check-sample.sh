#!/usr/bin/env bash
# orvik-check on the sample distribution: exit code 0 and no error line, in text
# and JSON; then the same distribution with a PACKAGE line whose file is missing:
# exit code 1 and the line named.
set -euo pipefail
checker=${1:?orvik-check program}
out=${2:?scratch folder}
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../e2e/fixtures/make-dist.sh" "$out/dist" >/dev/null

status=0
"$checker" "$out/dist" > "$out/report.txt" || status=$?
cat "$out/report.txt"
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status for the sample distribution"; exit 1; }
if grep -q ': error: ' "$out/report.txt"; then echo "FAIL: error lines for the sample"; exit 1; fi
grep -q ' 0 errors' "$out/report.txt" || { echo "FAIL: no summary line"; exit 1; }
"$checker" --json "$out/dist" > "$out/report.json"
grep -q '"errors":0' "$out/report.json" || { echo "FAIL: JSON does not say 0 errors"; exit 1; }

# A broken copy: the PACKAGE line's file is gone.
rm "$out/dist/Package/OrvikD210.bpl"
status=0
"$checker" "$out/dist" > "$out/broken.txt" || status=$?
cat "$out/broken.txt"
[ "$status" -eq 1 ] || { echo "FAIL: exit code $status for a missing package"; exit 1; }
grep -q '^Setup.ini:[0-9]*: error: PACKAGE OrvikD210.bpl is not in' "$out/broken.txt" || {
    echo "FAIL: the missing package is not reported"; exit 1; }
# The sample made a distribution for two IDEs: each subfolder with its Setup.ini, packages,
# units and headers, the rest once in the top folder. Clean; then 12 without its package.
several="$out/several"
rm -rf "$several"
for ide in 11:22 12:23; do
    name=${ide%%:*}
    mkdir -p "$several/$name"
    cp -r "$out/dist/Units" "$out/dist/Include" "$several/$name/"
    mkdir -p "$several/$name/Package"
    cp "$out/dist/Package/"* "$several/$name/Package/" 2>/dev/null || true
    echo "MZ" > "$several/$name/Package/OrvikD210.bpl"
    sed -e "s/^Language=.*/Language=Delphi $name/" -e "s/^LanguageVersion=.*/LanguageVersion=${ide##*:}/" \
        "$out/dist/Setup.ini" > "$several/$name/Setup.ini"
done
for shared in Source Demos Help Doc license.rtf tessel; do
    [ -e "$out/dist/$shared" ] && cp -r "$out/dist/$shared" "$several/"
done
status=0
"$checker" "$several" > "$out/several.txt" || status=$?
cat "$out/several.txt"
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status for the distribution for two IDEs"; exit 1; }
grep -q '^12\\Setup.ini:2: note: the IDE: RAD Studio 12 Athens' "$out/several.txt" || {
    echo "FAIL: the second IDE's subfolder is not named"; exit 1; }
rm "$several/12/Package/OrvikD210.bpl"
status=0
"$checker" "$several" > "$out/several-broken.txt" || status=$?
[ "$status" -eq 1 ] || { echo "FAIL: exit code $status for a package one IDE lacks"; exit 1; }
grep -q '^12\\Setup.ini:[0-9]*: error: PACKAGE OrvikD210.bpl is not in' "$out/several-broken.txt" || {
    echo "FAIL: the missing package of 12 is not reported"; cat "$out/several-broken.txt"; exit 1; }

status=0
"$checker" --bogus > /dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || { echo "FAIL: exit code $status for a usage error"; exit 1; }
echo "PASS"
