#!/bin/sh
# Times Stretch with Lanczos3 against ImageMagick's Lanczos resize of the same
# picture and reports how close the two results are.
#   bench/resample/compare.sh [workdir] [srcW srcH dstW dstH]
# Builds the benchmark with g++ -O2 from the sources; needs ImageMagick.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=${1:-/tmp/orvik-resample-bench}
srcW=${2:-4000} srcH=${3:-3000} dstW=${4:-1000} dstH=${5:-750}
mkdir -p "$work"

for tool in magick convert-im6.q16 convert; do
    if command -v "$tool" >/dev/null 2>&1; then im=$tool; break; fi
done
[ -n "${im:-}" ] || { echo "ImageMagick not found" >&2; exit 1; }

g++ -std=c++20 -O2 -I"$root/src" "$root"/src/imaging/Bitmap24.cpp "$root"/src/imaging/Resample.cpp \
    "$root"/src/imaging/Bmp.cpp "$here/ResampleBench.cpp" -o "$work/ResampleBench"
"$work/ResampleBench" "$srcW" "$srcH" "$dstW" "$dstH" Lanczos3 5 "$work"

# ImageMagick's time for the resize alone: the whole command less reading and writing.
best() { sort -n | head -n 1; }
run() { /usr/bin/time -f "%U %e" "$@" 2>&1 >/dev/null | tail -n 1; }
full=$(for i in 1 2 3; do run "$im" "$work/source.bmp" -filter Lanczos -resize "${dstW}x${dstH}!" "BMP3:$work/magick.bmp"; done | best)
copy=$(for i in 1 2 3; do run "$im" "$work/source.bmp" "BMP3:$work/copy.bmp"; done | best)
echo "ImageMagick Lanczos resize ($im): with reading and writing ${full% *} s user ${full#* } s wall;" \
     "reading and writing alone ${copy% *} s user ${copy#* } s wall"
printf 'Difference from ImageMagick (PSNR, dB): '
compare=$(command -v compare-im6.q16 || command -v compare || true)
if [ -n "$compare" ]; then
    "$compare" -metric PSNR "$work/stretch.bmp" "$work/magick.bmp" null: 2>&1 || true
    echo
else
    echo "(compare not found)"
fi
