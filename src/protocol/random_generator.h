// The engine's random generator: Marsaglia's xorshift128 on four 32-bit
// words, seeded once at start-up from the calendar clock.
#pragma once

#include <cstdint>

namespace morrow {

struct XorShift128 {
    std::uint32_t x = 123456789;
    std::uint32_t y = 362436069;
    std::uint32_t z = 521288629;
    std::uint32_t w = 88675123;

    std::uint32_t next() {
        const std::uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

// Steps the generator once, then (that output xor seconds squared) & 0xFFFF
// more times, all in 32-bit words.
void seedRandom(XorShift128& generator, std::uint32_t calendarSeconds);

// The process-wide generator.
XorShift128& engineRandom();

}  // namespace morrow
