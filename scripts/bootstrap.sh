#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Orvik Setup.
# Idempotent: packages already present are left alone.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The product is a 32-bit program (i686); the tests run the x86_64 build of the same sources under
# Wine's 64-bit loader, because these machines' kernels run no 32-bit code (ia32 emulation is off).
packages=(cmake make g++ googletest libgtest-dev file
          g++-mingw-w64-i686 binutils-mingw-w64-i686
          g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
          wine wine64 xvfb xauth x11-apps imagemagick
          clang libclang-rt-14-dev
          hyperfine libbenchmark-dev valgrind)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "bootstrap: installing ${missing[*]}"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
echo "bootstrap: all build and test tools present"
