// Times the reading of a landmark data file as a run reads it: the file opened in binary mode
// and handed to readDataFile, repeated, with the median, fastest and slowest time per read.
//     vorlan_read_bench FILE.tps [repeats]
#include "core/errors.h"
#include "data/settings.h"
#include "data/tps_reader.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

double readOnce(const vorlan::RunSettings& settings, int& specimens) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream file(settings.inputPath, std::ios::binary);
    const vorlan::Dataset data = vorlan::readDataFile(file, settings.inputPath, settings);
    const auto end = std::chrono::steady_clock::now();
    specimens = data.specimensRead;
    return std::chrono::duration<double>(end - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vorlan_read_bench FILE.tps [repeats]\n");
        return 1;
    }
    vorlan::RunSettings settings;
    settings.inputPath = argv[1];
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    std::vector<double> seconds;
    int specimens = 0;
    try {
        for (int i = 0; i < repeats; ++i) {
            seconds.push_back(readOnce(settings, specimens));
        }
    } catch (const vorlan::RunError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("read %s: %i specimens; median %.4f s, fastest %.4f s, slowest %.4f s over %i reads\n",
                argv[1], specimens, seconds[seconds.size() / 2], seconds.front(), seconds.back(), repeats);
    return 0;
}
