// The standard streams the manager talks through.
#pragma once

namespace morrow {

// Puts standard input and output in binary mode where the system has a text
// mode, so that input arrives as sent (CR LF ends are handled by the command
// parser) and replies end in a bare LF, exactly as on every system.
void useBinaryStandardStreams();

// Whether standard input is a terminal (a person typing) rather than the
// pipe a board manager writes to.
bool standardInputIsTerminal();

}  // namespace morrow
