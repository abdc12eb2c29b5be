#include "support/ExpectedJuceAssertion.h"

#include "support/TestEnvironment.h"

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

// Points the stderr file descriptor at a temporary file while the object lives. On destruction it
// restores stderr and copies back each non-empty line that lacks the expected JUCE report.
ExpectedJuceAssertion::ExpectedJuceAssertion (const juce::String& fileAndLine)
    : expectedReport ("JUCE Assertion failure in " + fileAndLine),
      heldBack (TestEnvironment::getHome().getNonexistentChildFile ("stderr", ".txt"))
{
    // Both streams are flushed first, so output buffered before the redirect still reaches the
    // real stderr.
    std::cerr.flush();
    std::fflush (stderr);

    const int file = ::open (heldBack.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return;

    savedStderr = ::dup (STDERR_FILENO);
    if (savedStderr >= 0)
        ::dup2 (file, STDERR_FILENO);

    ::close (file);
}

ExpectedJuceAssertion::~ExpectedJuceAssertion()
{
    // This is negative when the file could not be opened or dup failed; stderr was then never
    // redirected, so there is nothing to hold back or restore.
    if (savedStderr < 0)
        return;

    std::cerr.flush();
    std::fflush (stderr);
    ::dup2 (savedStderr, STDERR_FILENO);
    ::close (savedStderr);

    juce::StringArray lines;
    heldBack.readLines (lines);

    for (const auto& line : lines)
        if (line.isNotEmpty() && ! line.contains (expectedReport))
            std::cerr << line << '\n';

    std::cerr.flush();
    heldBack.deleteFile();
}
