#include "platform/console.h"

namespace morrow {

// Standard streams carry bytes unchanged here already.
void useBinaryStandardStreams() {}

}  // namespace morrow
