#!/usr/bin/env bash
# The main job: builds Setup.exe, seeds a simulated Delphi XE7 into a private Wine prefix, lays out a
# sample Orvik distribution, installs it for real (in the window when a display is there, unattended
# otherwise), reports what changed, then removes it again and shows that the IDE is as it was.
# Exits non-zero when an installation or removal fails or the IDE differs afterwards in anything but
# what the setup changes on purpose.
#
# Where the kernel runs 32-bit code (scripts/runs-32bit-code.sh) and wine32 is there, it installs the
# product itself, the 32-bit build vendors ship, under WoW64 (32-bit Wine in a 64-bit prefix);
# elsewhere the x86_64 build of the same sources. It says which build it ran.
#
# Build folders: $ORVIK_BUILD_ROOT (default ./build)/win32 and /win64, or ORVIK_WIN32_BUILD and
# ORVIK_WIN64_BUILD when set.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh >/dev/null
export ORVIK_BUILD_ROOT="${ORVIK_BUILD_ROOT:-$PWD/build}"
win32="${ORVIK_WIN32_BUILD:-$ORVIK_BUILD_ROOT/win32}"
win64="${ORVIK_WIN64_BUILD:-$ORVIK_BUILD_ROOT/win64}"
jobs=$(nproc)

runs_32bit=no
if bash scripts/runs-32bit-code.sh && [ -x /usr/lib/wine/wine ]; then runs_32bit=yes; fi

echo "== building Setup.exe (the 32-bit product, and the x86_64 build of the same sources)"
# The same build folders as the test command's (which builds their tests too); only the programs are built here.
cmake -S . -B "$win32" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake >/dev/null
cmake --build "$win32" -j"$jobs" --target Setup voRuzedi >/dev/null
# regdump, the report's registry reader, runs as a 64-bit program either way.
cmake -S . -B "$win64" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake >/dev/null
cmake --build "$win64" -j"$jobs" --target Setup voRuzedi regdump >/dev/null
file "$win32/Setup.exe"
if [ "$runs_32bit" = yes ]; then
    run_build=$win32
    ran="the 32-bit product build ($win32/Setup.exe) under WoW64: 32-bit Wine in a 64-bit prefix"
    export ORVIK_WINELOADER=/usr/lib/wine/wine
    wine() { WINELOADER=/usr/lib/wine/wine /usr/lib/wine/wine "$@"; }
else
    run_build=$win64
    ran="the x86_64 build of the same sources ($win64/Setup.exe): this kernel runs no 32-bit code"
    wine() { scripts/wine64.sh "$@"; }
fi
echo "   runs: $ran"

echo "== a fresh Wine prefix with a simulated Delphi XE7"
# shellcheck source=scripts/wine-env.sh
source scripts/wine-env.sh demo fresh
bash tests/e2e/fixtures/seed-ide.sh
drive="$WINEPREFIX/drive_c"
user=$(ls "$drive/users" | grep -v '^Public$' | head -1)
dist="$drive/Orvik Dist"
bash tests/e2e/fixtures/make-dist.sh "$dist"
cp "$run_build/Setup.exe" "$dist/Setup.exe"
cp "$run_build/voRuzedi.exe" "$dist/tessel/voRuzedi.exe"
report="$ORVIK_BUILD_ROOT/demo"
rm -rf "$report"
mkdir -p "$report"

# The IDE as a removal must give it back: its keys (regdump reads string values with their stored
# length; reg.exe's export cuts the last character of values the IDE model writes without a
# terminating zero), EnvOptions.proj, and the files and folders of its folders.
ide_keys=('HKCU\Software\Embarcadero' 'HKLM\SOFTWARE\Embarcadero')
# XE7 keeps $(BDSCOMMONDIR), $(BDSUSERDIR) and its projects below Embarcadero\Studio of the documents folders.
ide_folders=("Program Files (x86)/Embarcadero/Studio/15.0" "users/Public/Documents/Embarcadero/Studio"
             "users/$user/Documents/Embarcadero/Studio")
bpl_folder="users/Public/Documents/Embarcadero/Studio/15.0/Bpl"  # $(BDSCOMMONDIR)\Bpl, where the IDE loads packages
envoptions="$drive/users/$user/AppData/Roaming/Embarcadero/BDS/15.0/EnvOptions.proj"
regdump() { scripts/wine64.sh "$win64/regdump.exe" "$@" | tr -d '\r'; }
snapshot() {  # $1: name
    regdump "${ide_keys[@]}" > "$report/ide-$1.txt"
    regdump 'HKCU\Software\Marrowind' > "$report/marrowind-$1.txt"
    cp "$envoptions" "$report/EnvOptions-$1.proj"
    for folder in "${ide_folders[@]}"; do
        [ -d "$drive/$folder" ] || continue
        (cd "$drive/$folder" && find . -mindepth 1 \( -type d -printf "C:/$folder/%P/\n" \) \
                                                -o \( -type f -printf "C:/$folder/%P  (%s bytes)\n" \))
    done | LC_ALL=C sort > "$report/folders-$1.txt"
}
# Lines of $1 not in $2 (both sorted).
only_in() { LC_ALL=C comm -23 "$1" "$2"; }
indent() { sed 's/^/   /'; }
snapshot before

setup_exe="C:\\Orvik Dist\\Setup.exe"
status=0
misplaced=0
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
tr -d '\r' < "$drive/install.log" 2>/dev/null | indent || echo "   (no log written)"
echo "-- files installed ($(only_in "$report/folders-after.txt" "$report/folders-before.txt" | grep -c 'bytes)$' || true) files)"
only_in "$report/folders-after.txt" "$report/folders-before.txt" | grep 'bytes)$' | indent || true
echo "-- packages in the IDE's package folder \$(BDSCOMMONDIR)\\Bpl = C:\\${bpl_folder//\//\\}"
bpl_new=$(only_in "$report/folders-after.txt" "$report/folders-before.txt" | grep -F "C:/$bpl_folder/" \
          | grep 'bytes)$' | sed 's|^C:/||; s|/|\\|g; s|^|C:\\|' || true)
if [ -n "$bpl_new" ]; then
    indent <<< "$bpl_new"
else
    echo "   NONE: no package arrived where XE7 loads packages from"; misplaced=1
fi
echo "-- IDE settings before -> after (- before, + after)"
only_in "$report/ide-before.txt" "$report/ide-after.txt" | sed 's/^/   - /'
only_in "$report/ide-after.txt" "$report/ide-before.txt" | sed 's/^/   + /'
echo "-- EnvOptions.proj before -> after"
diff <(tr -d '\r' < "$report/EnvOptions-before.proj") <(tr -d '\r' < "$report/EnvOptions-after.proj") \
    | grep '^[<>]' | indent || true
echo "-- the install log and the remembered choices (HKCU\\Software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7)"
regdump 'HKCU\Software\Marrowind\Orvik\Install\DelphiDelphi XE7' \
    | sed 's/^HKCU\\Software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7//' | indent
echo "-- Programs and Features entries"
regdump 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' | grep -iE 'Orvik|Tessel' \
    | sed 's/^HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\//' | indent
echo "-- to remove Orvik again:  wine \"$setup_exe\" /Remove   (or unattended: /REMOVE /SILENT)"
echo "   (the add-on Tessel has its own entry and remover, voRuzedi.exe; removing Orvik leaves it)"

echo
echo "== removing unattended: Setup.exe /REMOVE /SILENT /LOG=\"C:\\remove.log\""
rstatus=0
wine "$setup_exe" /REMOVE /SILENT /LOG="C:\\remove.log" || rstatus=$?
wineserver -w
snapshot removed
echo "   exit code $rstatus"
tr -d '\r' < "$drive/remove.log" 2>/dev/null | indent || true

echo
echo "================ The IDE after removal compared with before the installation ================"
differences=0
# On purpose: [DELETE] PACKAGE=OrvikOld takes every Known Packages value whose name holds "OrvikOld", and
# [DELETE] COMPONENT=TOrvikOldGrid the palette entry of that class whatever its unit (Orvik.Old.TOrvikOldGrid):
# an older Orvik the installer replaces. Nothing else of the IDE may differ.
known_old='^HKCU\\Software\\Embarcadero\\BDS\\15\.0\\Known Packages : "[^"]*[Oo][Rr][Vv][Ii][Kk][Oo][Ll][Dd]'
old_class='Orvik\.Old\.TOrvikOldGrid'
palette_old="^HKCU\\\\Software\\\\Embarcadero\\\\BDS\\\\15\\.0\\\\Palette : .*$old_class"
# The IDE as the removal must leave it: the snapshot before, without what [DELETE] takes on purpose.
grep -vE "$known_old" "$report/ide-before.txt" \
    | sed -E "/$palette_old/{s/;$old_class//; s/$old_class;?//}" | LC_ALL=C sort > "$report/ide-expected.txt"
intended=$(only_in "$report/ide-before.txt" "$report/ide-expected.txt" || true)
unexpected=$( { only_in "$report/ide-expected.txt" "$report/ide-removed.txt" | sed 's/^/- /'
                only_in "$report/ide-removed.txt" "$report/ide-expected.txt" | sed 's/^/+ /'; } || true)
echo "-- IDE keys (${ide_keys[*]})"
if [ -n "$intended" ]; then
    echo "   intended: the old version's package and palette entry are gone ([DELETE] PACKAGE=OrvikOld,"
    echo "   COMPONENT=TOrvikOldGrid):"
    sed 's/^/     - /' <<< "$intended"
fi
if [ -n "$unexpected" ]; then
    echo "   DIFFERENT:"; indent <<< "$unexpected"; differences=1
else
    echo "   otherwise identical"
fi
echo "-- EnvOptions.proj"
if cmp -s "$report/EnvOptions-before.proj" "$report/EnvOptions-removed.proj"; then
    echo "   identical, byte for byte"
else
    echo "   DIFFERENT:"; diff "$report/EnvOptions-before.proj" "$report/EnvOptions-removed.proj" | indent || true
    differences=1
fi
echo "-- the IDE's folders (${#ide_folders[@]} trees, $(wc -l < "$report/folders-before.txt") entries before)"
folder_changes=$( { only_in "$report/folders-before.txt" "$report/folders-removed.txt" | sed 's/^/- /'
                    only_in "$report/folders-removed.txt" "$report/folders-before.txt" | sed 's/^/+ /'; } || true)
if [ -n "$folder_changes" ]; then
    echo "   DIFFERENT:"; indent <<< "$folder_changes"; differences=1
else
    echo "   identical: every file and folder as before, the IDE's own files in Bpl and Dcp included"
fi
echo "-- kept on purpose (HKCU\\Software\\Marrowind\\Orvik\\Install\\DelphiDelphi XE7)"
choices='HKCU\Software\Marrowind\Orvik\Install\DelphiDelphi XE7'
log_values=$(grep -cF "$choices\\Log : " "$report/marrowind-removed.txt" || true)
if grep -qxF "$choices\\Log" "$report/marrowind-removed.txt" && [ "$log_values" -eq 0 ]; then
    echo "   the log key is there and empty"
else
    echo "   DIFFERENT: the log key is missing or holds $log_values values"; differences=1
fi
echo "   the remembered choices: $(grep -cF "$choices : \"Setup" "$report/marrowind-removed.txt" || true) values"
if grep -F "$choices : \"Installed" "$report/marrowind-removed.txt" | grep -vq 'REG_SZ ""$'; then
    echo "   DIFFERENT: InstalledHelpPath / InstalledDocPath not emptied"; differences=1
fi
if regdump 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvik for Delphi XE7' | grep -q .; then
    echo "   DIFFERENT: the Programs and Features entry of Orvik is still there"; differences=1
fi
wineserver -k 2>/dev/null || true

echo
if [ "$status" -eq 0 ] && [ "$misplaced" -eq 0 ] && [ "$rstatus" -eq 0 ] && [ "$differences" -eq 0 ]; then
    echo "== done: installed (exit 0, the packages in C:\\${bpl_folder//\//\\}), removed (exit 0), the IDE is as it was"
    echo "   ran $ran"
    exit 0
fi
echo "== FAILED: install exit $status, packages outside \$(BDSCOMMONDIR)\\Bpl: $misplaced, removal exit $rstatus," \
     "differences: $differences (see $report); ran $ran"
exit 1
