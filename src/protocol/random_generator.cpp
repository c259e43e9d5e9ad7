/*
 * Seeds by skipping at most 65535 further outputs of one fixed sequence, and holds the generator
 * that the process shares.
 */
#include "protocol/random_generator.h"

namespace morrow {

void seedRandom(XorShift128& generator, std::uint32_t calendarSeconds) {
    const std::uint32_t first = generator.next();
    const std::uint32_t steps = (first ^ (calendarSeconds * calendarSeconds)) & 0xFFFFu;
    for (std::uint32_t i = 0; i < steps; ++i) generator.next();
}

XorShift128& engineRandom() {
    static XorShift128 generator;
    return generator;
}

}  // namespace morrow
