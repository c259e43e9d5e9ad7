#include "platform/thread_placement.h"

namespace morrow {

// The scheduler spreads threads over every processor the process may use.
void placeSearchThread(unsigned) {}

}  // namespace morrow
