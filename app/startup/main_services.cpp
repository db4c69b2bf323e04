#include "app/startup/main_services.h"

namespace dorn {

namespace {
MainServices* installed = nullptr;
}

MainServices* Services() { return installed; }

MainServices* SetServices(MainServices* services) {
    MainServices* before = installed;
    installed = services;
    return before;
}

}  // namespace dorn
