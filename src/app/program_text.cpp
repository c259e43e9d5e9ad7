/*
 * Composes the texts shown to a person from the engine version and facts fixed when the program
 * was compiled. The system and processor names come from predefined compiler macros, so they
 * describe the target of the build, not the machine it runs on.
 */
#include "app/program_text.h"

#include "build_info.h"
#include "protocol/identification.h"

namespace morrow {

namespace {

#if defined(_WIN32)
constexpr const char* kSystem = "Windows";
#elif defined(__linux__)
constexpr const char* kSystem = "Linux";
#else
constexpr const char* kSystem = "another system";
#endif

// The processor and the instruction level the compiler was allowed to use,
// which is what the executable needs to run.
#if defined(__x86_64__) || defined(_M_X64)
#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)
constexpr const char* kProcessor = "x86-64 (x86-64-v4: AVX-512)";
#elif defined(__AVX2__) && defined(__BMI2__)
// Levels are tested from the highest down: a build for AVX-512 also defines the AVX2 macro and
// would be named too low if this came first.
constexpr const char* kProcessor = "x86-64 (x86-64-v3: AVX2)";
#elif defined(__SSE4_2__) && defined(__POPCNT__)
constexpr const char* kProcessor = "x86-64 (x86-64-v2: SSE4.2)";
#else
constexpr const char* kProcessor = "x86-64 (any: SSE2)";
#endif
#elif defined(__aarch64__)
constexpr const char* kProcessor = "arm64";
#else
constexpr const char* kProcessor = "another processor";
#endif

}  // namespace

std::string versionText(const std::string& evaluation) {
    return "Morrow " + engineVersion() + "\nbuild: " + build_info::kBuild + ", " + kSystem + ", " + kProcessor +
           "\nevaluation: " + evaluation + "\n";
}

// Has no newline at its end, unlike versionText; the caller adds it.
std::string terminalNotice() {
    return "Morrow " + engineVersion() +
           ", a Gomoku engine: it reads Gomocup manager protocol commands on standard input "
           "(START 15, BEGIN, ..., END); pbrain-morrow --help lists its command-line words";
}

}  // namespace morrow
