// readerdump <ProgID> <file>: creates a converter reader by ProgID (or class id), reads the
// file through it and prints everything it serves.

#include <cstdio>
#include <iostream>

#include "common/com/registry.h"
#include "readers/tools/reader_dump.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: readerdump <ProgID> <file>\n");
        return 2;
    }
    dorn::com::ComPtr<dorn::com::IDispatch> reader;
    dorn::com::HRESULT hr = dorn::com::createObject(argv[1], reader);
    if (dorn::com::FAILED(hr)) {
        std::fprintf(stderr, "readerdump: cannot create %s: %s\n", argv[1], dorn::com::lastError().c_str());
        return 1;
    }
    bool ok = dorn::readers::dumpReader(reader.get(), argv[2], std::cout);
    reader.reset();
    return ok ? 0 : 1;
}
