#pragma once

#include <juce_graphics/juce_graphics.h>

#include <ostream>

// Readable failure messages for JUCE values in GoogleTest assertions.
namespace juce
{
template <typename Type>
void PrintTo (const Rectangle<Type>& r, std::ostream* os)
{
    *os << r.toString();
}

inline void PrintTo (const StringArray& a, std::ostream* os) { *os << "[" << a.joinIntoString (", ") << "]"; }

inline void PrintTo (const Colour& c, std::ostream* os) { *os << c.toDisplayString (true); }
} // namespace juce
