// Ctrl-C for a tool that finishes its work itself: once the tool catches
// the interrupt, the first one only raises a flag that its loops read (to
// stop, end their engines and print what they have), and a second one ends
// the process at once as usual. POSIX.
#pragma once

namespace morrow::harness {

// From now on the first interrupt raises the flag instead of ending the
// process.
void catchInterrupt();

// Whether catchInterrupt was called: the children the tool starts then
// ignore the terminal's interrupt, which the tool handles for them.
bool interruptCaught();

// Whether an interrupt came since catchInterrupt.
bool interrupted();

}  // namespace morrow::harness
