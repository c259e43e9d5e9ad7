#include "harness/interrupt.h"

#include <signal.h>

#include <atomic>

namespace morrow::harness {

namespace {

// Set from the signal handler: lock-free atomics are safe there.
std::atomic<bool> caught{false};
std::atomic<bool> raised{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void onInterrupt(int) { raised = true; }

}  // namespace

void catchInterrupt() {
    caught = true;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    action.sa_flags = SA_RESETHAND;  // a second interrupt ends the process
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool interruptCaught() { return caught; }

bool interrupted() { return raised; }

}  // namespace morrow::harness
