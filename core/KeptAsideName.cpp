/*
 * Builds the kept copy's name from the original's stem, an "unreadable, kept" phrase and the time.
 * It numbers the name from 2 while that name is taken.
 */
#include "core/KeptAsideName.h"

juce::File chooseNameForKeptCopy (const juce::File& original, juce::Time whenKept)
{
    const auto base = original.getFileNameWithoutExtension() + " - unreadable, kept "
                      + whenKept.formatted ("%Y-%m-%d %H-%M-%S");
    const auto extension = original.getFileExtension();

    auto copy = original.getSiblingFile (base + extension);

    // A dangling symbolic link does not exist but still holds the name, hence both checks.
    for (int number = 2; copy.exists() || copy.isSymbolicLink(); ++number)
        copy = original.getSiblingFile (base + " (" + juce::String (number) + ")" + extension);

    return copy;
}
