/*
 * Keeps the constants of both ellipsoids and hands out pointers by datum code, valid for the whole
 * run.
 */
#include "common/geodesy/ellipsoid.h"

namespace dorn::geodesy {

namespace {
// The last three values derive from the first two, so change them together.
constexpr Ellipsoid kBessel{6377397.155, 299.152813, 0.006674372227347433, 0.006719218794659983,
                            6334832.032545904};
constexpr Ellipsoid kGrs80{6378137.0, 298.257222101, 0.006694380022900787, 0.006739496775478957,
                           6335439.327083875};
}  // namespace

const Ellipsoid* ellipsoidByCode(int code) {
    switch (code) {
        case kDatumTokyo: return &kBessel;
        case kDatumJgd2000: return &kGrs80;
        default: return nullptr;
    }
}

}  // namespace dorn::geodesy
