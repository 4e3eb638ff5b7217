#!/bin/sh
# Runs a 64-bit Windows program under Wine's 64-bit loader directly, whatever the
# system's default loader is (where wine32 is installed, /usr/bin/wine prefers it).
export WINELOADER=/usr/lib/wine/wine64
exec /usr/lib/wine/wine64 "$@"
