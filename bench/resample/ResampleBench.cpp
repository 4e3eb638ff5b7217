// Stretch with Lanczos3 on a large picture, under Google Benchmark: a reduction
// 4000 x 3000 -> 1000 x 750 and an enlargement 1000 x 750 -> 3000 x 2250.
//   ResampleBench [Google Benchmark flags]
//   ResampleBench --write-images=DIR
//       writes the two source pictures (large.bmp, small.bmp) and Stretch's
//       results (stretch-down.bmp, stretch-up.bmp), so that another tool can
//       resize the very same pictures and its results can be compared.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imaging/Bmp.h"
#include "imaging/Resample.h"

using namespace orvik::imaging;

namespace {

struct Resize {
    const char* name;
    int srcW, srcH, dstW, dstH;
};

constexpr Resize kResizes[] = {
    {"down", 4000, 3000, 1000, 750},
    {"up", 1000, 750, 3000, 2250},
};

// A picture with smooth areas, hard edges and fine detail: a colour ramp, a
// grid of sharp lines and a pseudo-random noise. The same for every run.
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

const TBitmap24& Picture(int width, int height) {
    static std::map<std::pair<int, int>, TBitmap24> pictures;
    auto found = pictures.find({width, height});
    if (found == pictures.end()) found = pictures.emplace(std::pair{width, height}, TestPicture(width, height)).first;
    return found->second;
}

const TFilter& Lanczos3() {
    for (const TFilter& filter : FilterTable)
        if (filter.Name == "Lanczos3") return filter;
    return FilterTable.front();
}

void BM_Stretch(benchmark::State& state, Resize resize) {
    const TBitmap24& src = Picture(resize.srcW, resize.srcH);
    TBitmap24 dst(resize.dstW, resize.dstH);
    const TFilter& filter = Lanczos3();
    for (auto _ : state) {
        Stretch(src, dst, filter.Kernel, filter.Support);
        benchmark::DoNotOptimize(dst.ScanLine(0));
        benchmark::ClobberMemory();
    }
    state.counters["src_pixels"] = static_cast<double>(resize.srcW) * resize.srcH;
}

bool Save(const std::string& path, const TBitmap24& bitmap) {
    const std::vector<std::uint8_t> bytes = WriteBmpFile(bitmap);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int WriteImages(const std::string& dir) {
    const TFilter& filter = Lanczos3();
    for (const Resize& resize : kResizes) {
        const TBitmap24& src = Picture(resize.srcW, resize.srcH);
        TBitmap24 dst(resize.dstW, resize.dstH);
        Stretch(src, dst, filter.Kernel, filter.Support);
        const std::string sourceName = std::string(resize.name) == "down" ? "large.bmp" : "small.bmp";
        if (!Save(dir + "/" + sourceName, src) || !Save(dir + "/stretch-" + resize.name + ".bmp", dst)) {
            std::fprintf(stderr, "cannot write to %s\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

// Google Benchmark's own main under another name, so that --write-images comes first.
#define main GoogleBenchmarkMain
BENCHMARK_MAIN();
#undef main

int main(int argc, char** argv) {
    constexpr std::string_view kWrite = "--write-images=";
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.substr(0, kWrite.size()) == kWrite)
            return WriteImages(std::string(argument.substr(kWrite.size())));
    }
    for (const Resize& resize : kResizes) {
        const std::string name = std::string("Stretch/Lanczos3/") + resize.name + "/" + std::to_string(resize.srcW) +
                                 "x" + std::to_string(resize.srcH) + "->" + std::to_string(resize.dstW) + "x" +
                                 std::to_string(resize.dstH);
        benchmark::RegisterBenchmark(name.c_str(), BM_Stretch, resize)->Unit(benchmark::kMillisecond);
    }
    return GoogleBenchmarkMain(argc, argv);
}
