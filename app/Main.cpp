#include "app/QuitSignals.h"
#include "app/TamberloApplication.h"

namespace
{
void holdQuitSignalsFromTheStart() { QuitSignals::holdUntilHandled(); }

// First thing in the process, before the libraries that the program loads set themselves up
// (which takes tens of milliseconds), before JUCE or any of the program's objects start,
// and before any other thread exists: a quit signal that comes while the program starts
// waits for its handling then.
[[gnu::used, gnu::section (".preinit_array")]] void (*const holdQuitSignalsFirst)() = holdQuitSignalsFromTheStart;
} // namespace

START_JUCE_APPLICATION (TamberloApplication)
