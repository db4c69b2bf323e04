#include "common/vb/random.h"

#include <chrono>
#include <random>

namespace dorn::vb {
namespace {

struct Generator {
    std::mt19937_64 engine;
    bool seeded = false;
};

Generator& generator() {
    static Generator g;
    return g;
}

}  // namespace

void Randomize(std::uint64_t seed) {
    generator().engine.seed(seed);
    generator().seeded = true;
}

void Randomize() {
    Randomize(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

double Rnd() {
    auto& g = generator();
    if (!g.seeded) Randomize();
    // 53 random bits: every value below 1, 0 included.
    return static_cast<double>(g.engine() >> 11) * 0x1.0p-53;
}

}  // namespace dorn::vb
