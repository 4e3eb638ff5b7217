# Sourced: a private, fresh Wine prefix for one purpose ($1 names it).
# Usage: source scripts/wine-env.sh <name> [keep]
orvik_prefix_name=${1:?prefix name}
export WINEPREFIX="${ORVIK_BUILD_ROOT:-$PWD/build}/wine-$orvik_prefix_name"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ "${2:-}" != "keep" ]; then
    WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
fi
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
fi
