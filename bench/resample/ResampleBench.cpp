// Times Stretch on a large picture and writes the pictures as BMP files, so
// that the same resize can be run through another tool and compared.
//   ResampleBench [srcW srcH dstW dstH [filter [repeats [outdir]]]]
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/Bmp.h"
#include "imaging/Resample.h"

using namespace orvik::imaging;

namespace {

// A picture with smooth areas, hard edges and fine detail: a colour ramp,
// a grid of sharp lines and a pseudo-random noise.
TBitmap24 TestPicture(int width, int height) {
    TBitmap24 bitmap(width, height);
    unsigned noise = 12345;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            noise = noise * 1103515245u + 12345u;
            const bool line = (x % 97) < 2 || (y % 89) < 2;
            p[0] = line ? 255 : static_cast<std::uint8_t>(255 * x / width);
            p[1] = line ? 0 : static_cast<std::uint8_t>(255 * y / height);
            p[2] = static_cast<std::uint8_t>(((x + y) & 255) ^ ((noise >> 16) & 31));
        }
    }
    return bitmap;
}

bool Save(const std::string& path, const TBitmap24& bitmap) {
    const std::vector<std::uint8_t> bytes = WriteBmpFile(bitmap);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    const int srcW = argc > 1 ? std::atoi(argv[1]) : 4000;
    const int srcH = argc > 2 ? std::atoi(argv[2]) : 3000;
    const int dstW = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int dstH = argc > 4 ? std::atoi(argv[4]) : 750;
    const std::string filterName = argc > 5 ? argv[5] : "Lanczos3";
    const int repeats = argc > 6 ? std::atoi(argv[6]) : 5;
    const std::string outDir = argc > 7 ? argv[7] : "";

    const TFilter* filter = nullptr;
    for (const TFilter& f : FilterTable)
        if (f.Name == filterName)
            filter = &f;
    if (filter == nullptr) {
        std::fprintf(stderr, "unknown filter %s\n", filterName.c_str());
        return 2;
    }

    const TBitmap24 src = TestPicture(srcW, srcH);
    TBitmap24 dst(dstW, dstH);
    // Wall time, and processor time for a machine busy with other work.
    double best = 1e30;
    double bestCpu = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        Stretch(src, dst, filter->Kernel, filter->Support);
        const std::clock_t cpuEnd = std::clock();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
        bestCpu = std::min(bestCpu, static_cast<double>(cpuEnd - cpuStart) / CLOCKS_PER_SEC);
    }
    std::printf("Stretch %dx%d -> %dx%d %s: best of %d: %.1f ms wall, %.1f ms cpu\n", srcW, srcH, dstW, dstH,
                filterName.c_str(), repeats, best * 1000.0, bestCpu * 1000.0);
    if (!outDir.empty() && !(Save(outDir + "/source.bmp", src) && Save(outDir + "/stretch.bmp", dst))) {
        std::fprintf(stderr, "cannot write to %s\n", outDir.c_str());
        return 1;
    }
    return 0;
}
