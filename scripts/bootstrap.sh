#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test Orvik Setup.
# Idempotent: packages already present are left alone.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# The product is a 32-bit program (i686). Its tests run under 32-bit Wine where the kernel runs
# 32-bit code; where it does not (ia32 emulation off), the x86_64 build of the same sources runs
# under Wine's 64-bit loader instead, and wine32 would be of no use.
# fonts-wine (only recommended by wine): Marlett draws the title bar's buttons, so a screenshot shows
# the close box Windows shows, not an "r".
packages=(cmake make g++ googletest libgtest-dev file
          g++-mingw-w64-i686 binutils-mingw-w64-i686
          g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
          wine wine64 xvfb xauth x11-apps imagemagick
          fonts-wine
          clang libclang-rt-14-dev clang-format clang-tidy python3
          hyperfine libbenchmark-dev valgrind
          osslsigncode openssl)

runs_32bit=no
if bash "$(dirname "$0")/runs-32bit-code.sh"; then runs_32bit=yes; fi
if [ "$runs_32bit" = yes ]; then
    packages+=(wine32:i386)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        echo "bootstrap: adding the i386 architecture for wine32"
        $SUDO dpkg --add-architecture i386
    fi
fi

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
if [ "$runs_32bit" = no ]; then
    echo "bootstrap: this kernel runs no 32-bit code: no wine32; the Windows tests run the x86_64 build"
fi
