#include "common/vb/random.h"

#include <chrono>
#include <cstring>

namespace dorn::vb {
namespace {

// The runtime's 24-bit linear congruential generator, so that a negative argument repeats
// the values users know.
struct Generator {
    std::uint32_t state = 0x50000;
    bool seeded = false;
    float last = 0;
};

Generator& generator() {
    static Generator g;
    return g;
}

constexpr std::uint32_t kMask = 0xFFFFFF;

float draw(Generator& g) {
    g.state = (g.state * 1140671485u + 12820163u) & kMask;
    // 24 bits over 2^24: exact in a Single.
    g.last = static_cast<float>(g.state) / 16777216.0f;
    return g.last;
}

}  // namespace

void Randomize(std::uint64_t seed) {
    // Every bit of the seed reaches the 24 bits of state.
    seed ^= seed >> 33;
    seed *= 0xff51afd7ed558ccdULL;
    seed ^= seed >> 33;
    generator().state = static_cast<std::uint32_t>(seed) & kMask;
    generator().seeded = true;
}

void Randomize() {
    Randomize(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

float Rnd() {
    auto& g = generator();
    if (!g.seeded) Randomize();
    return draw(g);
}

float RndOf(double number) {
    auto& g = generator();
    if (number < 0) {
        // The seed is the single-precision number's bits, folded into 24.
        const float f = static_cast<float>(number);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        g.state = ((bits & kMask) + (bits >> 24)) & kMask;
        g.seeded = true;
        return draw(g);
    }
    if (number == 0) return g.seeded ? g.last : Rnd();
    return Rnd();
}

}  // namespace dorn::vb
