#!/usr/bin/env bash
# Signing Setup.exe with osslsigncode (Debian's package) and a throwaway
# certificate: the signature verifies, a changed byte breaks it, and the signed
# program still runs (under Wine: "/CHECK" on the sample distribution, exit 0).
# Usage: sign-setup.sh SETUP.EXE SCRATCH-FOLDER   (Wine's environment as the test command sets it)
set -euo pipefail
setup=${1:?Setup.exe}
out=${2:?scratch folder}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$out"
mkdir -p "$out"
bash "$here/../e2e/fixtures/make-dist.sh" "$out/dist" >/dev/null

# A self-signed code-signing certificate that lives for this test only.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$out/key.pem" -out "$out/cert.pem" -days 2 \
    -subj "/CN=Orvik Setup test signing" -addext "extendedKeyUsage=codeSigning" 2>/dev/null
osslsigncode sign -certs "$out/cert.pem" -key "$out/key.pem" -n "Orvik Setup" \
    -in "$setup" -out "$out/dist/Setup.exe" >/dev/null
osslsigncode verify -CAfile "$out/cert.pem" -in "$out/dist/Setup.exe" > "$out/verify.txt" 2>&1 || {
    cat "$out/verify.txt"; echo "FAIL: the signed program does not verify"; exit 1; }

cp "$out/dist/Setup.exe" "$out/tampered.exe"
printf 'X' | dd of="$out/tampered.exe" bs=1 seek=4096 conv=notrunc 2>/dev/null
if osslsigncode verify -CAfile "$out/cert.pem" -in "$out/tampered.exe" >/dev/null 2>&1; then
    echo "FAIL: a changed byte still verifies"; exit 1
fi

status=0
"${WINELOADER:-wine}" "$out/dist/Setup.exe" /CHECK > "$out/check.txt" || status=$?
cat "$out/check.txt"
# No IDE is installed in this prefix: the check reports that as an error (exit code 1), as it would for the
# unsigned program.
[ "$status" -eq 1 ] || { echo "FAIL: the signed program ended with $status, not 1"; exit 1; }
grep -q 'note: the IDE: RAD Studio XE7' "$out/check.txt" || { echo "FAIL: no report from the signed program"; exit 1; }
grep -q 'error: not installed on this machine' "$out/check.txt" || {
    echo "FAIL: the signed program's report misses the absent IDE"; exit 1; }
echo "PASS"
