// Writes the sample store as binary sets "1.00" and "1.10" into the folder given, for the
// independent decoder.

#include "mapcontrol/files/file_set.h"
#include "sample_store.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    dorn::mapcontrol::CMapDataStore s;
    dorn::mapcontrol::testing::fillSampleStore(s);
    for (const char* v : {"1.00", "1.10"}) {
        const std::string name = (std::filesystem::path(argv[1]) / (std::string("v") + v + ".Kvb")).string();
        if (!dorn::mapcontrol::files::WriteDataFileSet(s, name, v)) {
            std::fprintf(stderr, "writing %s failed\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
