#!/usr/bin/env bash
# Screenshots of Setup.exe under Wine and Xvfb: the licence dialog, the main page, the main page during
# a long copy (progress: the bar and the counts) and the finish page, as PNG files in build/screenshots/. A simulated Delphi XE7 and the sample distribution are laid out in
# a private Wine prefix (build/wine-screenshot); the installation is removed again at the end.
# Usage: scripts/screenshot.sh [BUILD_DIR]     (default build/win64, configured for x86_64 if missing)
# DPI=96 scripts/screenshot.sh shows the window at 96 dpi instead of its design resolution of 120 dpi;
# SETUP_EXE=path takes that (64-bit) Setup.exe instead of building one.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/win64}
dpi=${DPI:-120}
out="$root/build/screenshots"
export ORVIK_BUILD_ROOT="$root/build"

work="$root/build/screenshot-work"
signals="$work/signals"

# Inside Xvfb: the driver in the background, a screenshot whenever it signals a page.
if [ -n "${SCREENSHOT_SESSION:-}" ]; then
    "$root/scripts/wine64.sh" "$work/screenshot-driver.exe" 'C:\Orvik Dist\Setup.exe' "Z:${signals//\//\\}" &
    driver=$!
    for page in licence main progress finish; do
        while [ ! -f "$signals/$page.ready" ]; do
            kill -0 "$driver" 2>/dev/null || { echo "the driver ended before the $page page" >&2; exit 1; }
            sleep 0.2
        done
        xwd -root -silent | convert xwd:- "$out/$page.png"
        touch "$signals/$page.done"
        echo "   $out/$page.png"
    done
    wait "$driver"
    exit
fi

setup_exe=${SETUP_EXE:-}
if [ -z "$setup_exe" ]; then
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" >/dev/null
    fi
    cmake --build "$build" -j2 --target Setup >/dev/null
    setup_exe="$build/Setup.exe"
fi
mkdir -p "$work" "$out"
x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -municode -static -I"$root/src" \
    scripts/screenshot-driver.cpp -o "$work/screenshot-driver.exe"

# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh screenshot
wine() { "$root/scripts/wine64.sh" "$@"; }
drive="$WINEPREFIX/drive_c"
# The screen's dpi (Wine reads it at start-up of its processes).
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
# A Wine desktop of the screen's size: Wine then draws the windows' frames and title bars itself
# (Xvfb has no window manager that would).
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
[ -f "$drive/ide-seeded" ] || { bash tests/e2e/fixtures/seed-ide.sh; touch "$drive/ide-seeded"; }
dist="$drive/Orvik Dist"
bash tests/e2e/fixtures/make-dist.sh "$dist"
# A bulk of small units, so that the copy lasts long enough to be seen (about half a minute under Wine).
mkdir -p "$dist/Units/Bulk"
head -c $((4000 * 8192)) /dev/zero | split -b 8192 -a 4 -d --additional-suffix=.dcu - "$dist/Units/Bulk/Bulk"
cp "$setup_exe" "$dist/Setup.exe"
wineserver -k 2>/dev/null || true

rm -rf "$signals" && mkdir -p "$signals"
echo "== screenshots at $dpi dpi"
SCREENSHOT_SESSION=1 xvfb-run -a -s "-screen 0 1024x768x24 -dpi $dpi" bash "$0" "$build"
wine 'C:\Orvik Dist\Setup.exe' /REMOVE /SILENT >/dev/null 2>&1 || true
wineserver -w
