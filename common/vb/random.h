#pragma once
// The program's random numbers. Randomize seeds once at start-up; callers only draw.

#include <cstdint>

namespace dorn::vb {

// A Single in [0, 1), as the runtime's Rnd returns. Seeds itself from the clock when
// Randomize was never called.
float Rnd();
// Rnd(number): below 0 the same value for the same number every time (and the sequence
// that follows from it), 0 the last value again, above 0 the next value.
float RndOf(double number);
// Seeds from the clock.
void Randomize();
// Seeds with a fixed value, so that a sequence can be repeated.
void Randomize(std::uint64_t seed);

}  // namespace dorn::vb
