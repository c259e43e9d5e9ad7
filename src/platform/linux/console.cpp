#include "platform/console.h"

#include <unistd.h>

namespace morrow {

// Standard streams carry bytes unchanged here already.
void useBinaryStandardStreams() {}

bool standardInputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

}  // namespace morrow
