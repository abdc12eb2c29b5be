#include "app/QuitSignals.h"
#include "app/TamberloApplication.h"

namespace
{
// Before JUCE or any of the program's objects start, and before any other thread exists: a
// quit signal that comes while the program starts waits for its handling then.
[[gnu::constructor (101)]] void holdQuitSignalsFromTheStart() { QuitSignals::holdUntilHandled(); }
} // namespace

START_JUCE_APPLICATION (TamberloApplication)
