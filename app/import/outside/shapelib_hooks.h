#pragma once
// shapelib reports through a hook that prints; the shapefile reader and writer keep its last
// message instead, to say why a file failed.

#include <shapefil.h>

#include <string>

namespace dorn::shapelib {

inline std::string& LastMessage() {
    thread_local std::string message;
    return message;
}

inline SAHooks QuietHooks() {
    SAHooks h;
    SASetupDefaultHooks(&h);
    h.Error = [](const char* message) { LastMessage() = message ? message : ""; };
    return h;
}

}  // namespace dorn::shapelib
