# Sourced: a private Wine prefix for one purpose ($1 names it), run by Wine's 64-bit loader.
# Usage: source scripts/wine-env.sh <name> [fresh]
orvik_prefix_name=${1:?prefix name}
export WINEPREFIX="${ORVIK_BUILD_ROOT:-$PWD/build}/wine-$orvik_prefix_name"
export WINEDEBUG=-all
export WINELOADER=/usr/lib/wine/wine64
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ "${2:-}" = "fresh" ]; then
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
fi
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
    wineserver -w
fi
