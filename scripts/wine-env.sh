# Sourced: a private Wine prefix for one purpose ($1 names it), run by Wine's 64-bit loader
# (ORVIK_WINELOADER=/usr/lib/wine/wine makes it the 32-bit one's).
# Usage: source scripts/wine-env.sh <name> [fresh]
orvik_prefix_name=${1:?prefix name}
export WINEPREFIX="${ORVIK_BUILD_ROOT:-$PWD/build}/wine-$orvik_prefix_name"
export WINEDEBUG=-all
export WINELOADER=${ORVIK_WINELOADER:-/usr/lib/wine/wine64}
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ "${2:-}" = "fresh" ]; then
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
fi
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$WINELOADER" wineboot -i >/dev/null 2>&1 || true
    wineserver -w
fi
# Wine links the user's Documents, Desktop and the like to the Unix home folder. The prefix
# must keep what the installer writes there to itself: what one prefix installs into
# Documents would otherwise land in $HOME and show up in every other prefix.
for orvik_link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$orvik_link" ]; then
        rm -f "$orvik_link" && mkdir -p "$orvik_link"
    fi
done
unset orvik_link
