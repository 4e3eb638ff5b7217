#!/usr/bin/env bash
# The main job: builds Setup.exe, seeds a simulated Delphi XE7 into a private Wine prefix, lays out a
# sample Orvik distribution, installs it for real (in the window when a display is there, unattended
# otherwise), reports what changed, then removes it again and shows that the IDE is as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh >/dev/null
export ORVIK_BUILD_ROOT="$PWD/build"
jobs=$(nproc)

echo "== building Setup.exe (32-bit product, and the 64-bit build this machine's Wine runs)"
cmake -S . -B build/win32 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
      -DORVIK_PRODUCT_ONLY=ON >/dev/null
cmake --build build/win32 -j"$jobs" --target Setup >/dev/null
cmake -S . -B build/win64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake >/dev/null
cmake --build build/win64 -j"$jobs" --target Setup voRuzedi >/dev/null
file build/win32/Setup.exe

echo "== a fresh Wine prefix with a simulated Delphi XE7"
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh demo fresh
wine() { scripts/wine64.sh "$@"; }
bash tests/e2e/fixtures/seed-ide.sh
drive="$WINEPREFIX/drive_c"
dist="$drive/Orvik Dist"
bash tests/e2e/fixtures/make-dist.sh "$dist"
cp build/win64/Setup.exe "$dist/Setup.exe"
cp build/win64/voRuzedi.exe "$dist/tessel/voRuzedi.exe"
report="$ORVIK_BUILD_ROOT/demo"
mkdir -p "$report"

snapshot() {  # $1: name
    wine reg export 'HKCU\Software\Embarcadero' "C:\\ide-$1.reg" /y >/dev/null 2>&1 || true
    iconv -f UTF-16LE -t UTF-8 "$drive/ide-$1.reg" 2>/dev/null | tr -d '\r' | sed '1s/^\xEF\xBB\xBF//' \
        > "$report/ide-$1.txt" || true
    rm -f "$drive/ide-$1.reg"
    local env="$drive/users/$(ls "$drive/users" | grep -v Public | head -1)/AppData/Roaming/Embarcadero/BDS/15.0/EnvOptions.proj"
    cp "$env" "$report/EnvOptions-$1.proj"
}
snapshot before

setup_exe="C:\\Orvik Dist\\Setup.exe"
status=0
if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
    echo "== installing in the window (accept the licence, press Install, then Close)"
    wine "$setup_exe" /LOG="C:\\install.log" || status=$?
else
    echo "== installing unattended: Setup.exe /SILENT /LOG=\"C:\\install.log\""
    wine "$setup_exe" /SILENT /LOG="C:\\install.log" || status=$?
fi
wineserver -w
snapshot after
echo "   exit code $status"

echo
echo "================ Report of the installation ================"
echo "-- what Setup said (C:\\install.log)"
sed 's/^/   /' "$drive/install.log" 2>/dev/null || echo "   (no log written)"
echo "-- files installed"
for d in "$drive/users/Public/Documents/RAD Studio/15.0/Orvik" "$drive/users/Public/Documents/RAD Studio/15.0/Bpl" \
         "$drive/users/Public/Documents/RAD Studio/15.0/Dcp"; do
    [ -d "$d" ] && (cd "$d" && find . -type f | sort | sed "s|^\.|   ${d#$drive/}|")
done
echo "   ($(grep -c '^finish\|^status' "$drive/install.log" 2>/dev/null || echo 0) log lines)"
echo "-- IDE settings: before -> after (HKCU\\Software\\Embarcadero)"
diff "$report/ide-before.txt" "$report/ide-after.txt" | grep '^[<>]' | sed 's/^/   /' || true
echo "-- EnvOptions.proj: before -> after"
diff <(tr -d '\r' < "$report/EnvOptions-before.proj") <(tr -d '\r' < "$report/EnvOptions-after.proj") \
    | grep '^[<>]' | sed 's/^/   /' || true
echo "-- the install log (HKCU\\software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7\\Log)"
wine reg query 'HKCU\software\Marrowind\Orvik\Install\DelphiDelphi XE7\Log' 2>/dev/null | tr -d '\r' | sed 's/^/   /' | head -60
echo "-- Programs and Features entry"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvik for Delphi XE7' /reg:32 2>/dev/null \
    | tr -d '\r' | sed 's/^/   /'
echo "-- to remove it again:  wine \"$setup_exe\" /Remove   (or unattended: /REMOVE /SILENT)"

echo
echo "== removing unattended: Setup.exe /REMOVE /SILENT /LOG=\"C:\\remove.log\""
rstatus=0
wine "$setup_exe" /REMOVE /SILENT /LOG="C:\\remove.log" || rstatus=$?
wineserver -w
snapshot removed
echo "   exit code $rstatus"
sed 's/^/   /' "$drive/remove.log" 2>/dev/null || true
echo "-- IDE settings after removal compared with before the installation"
if diff -q "$report/ide-before.txt" "$report/ide-removed.txt" >/dev/null \
   && diff -q "$report/EnvOptions-before.proj" "$report/EnvOptions-removed.proj" >/dev/null; then
    echo "   identical: the IDE's keys and EnvOptions.proj are as they were"
else
    diff "$report/ide-before.txt" "$report/ide-removed.txt" | sed 's/^/   /' || true
    diff "$report/EnvOptions-before.proj" "$report/EnvOptions-removed.proj" | sed 's/^/   /' || true
fi
left=$(find "$drive/users/Public/Documents/RAD Studio/15.0/Orvik" -type f 2>/dev/null | wc -l)
echo "-- files left in the Orvik folder: $left"
wineserver -k 2>/dev/null || true
[ "$status" -eq 0 ] && [ "$rstatus" -eq 0 ]
