/*
 * Switches standard streams to untranslated bytes and detects console input through C runtime
 * descriptors.
 */
#include <cstdio>

#include <fcntl.h>
#include <io.h>

#include "platform/console.h"

namespace morrow {

void useBinaryStandardStreams() {
    // Text mode would also end input at a Ctrl-Z byte.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

bool standardInputIsTerminal() { return _isatty(_fileno(stdin)) != 0; }

}  // namespace morrow
