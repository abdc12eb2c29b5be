// JUCE declares its X11 helpers only for files that ask for them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/LostDisplay.h"

#include "app/ProgramEnd.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace
{
// Xlib's handler is one for the whole process, and so is the end it runs.
std::function<void()> endOnLoss;
std::atomic<bool> lossReported { false };
XIOErrorHandler previousHandler = nullptr;
struct sigaction previousPipeAction
{
};

int handleLostConnection (::Display*)
{
    // A second report comes from an X call made after the first: end without more.
    if (lossReported.exchange (true) || endOnLoss == nullptr)
        std::_Exit ((int) ProgramEnd::ExitCode::displayLost);

    endOnLoss();

    // The end must not return: Xlib would end the process with its own code.
    std::_Exit ((int) ProgramEnd::ExitCode::displayLost);
}
} // namespace

LostDisplay::LostDisplay (std::function<void()> endWithoutTheDisplay)
{
    endOnLoss = std::move (endWithoutTheDisplay);
    // JUCE installs its own handler when it first connects to the display: that comes first.
    juce::XWindowSystem::getInstance();
    previousHandler = juce::X11Symbols::getInstance()->xSetIOErrorHandler (handleLostConnection);

    // A write to a connection that the server has closed would end the program at once by
    // SIGPIPE; ignored, the write fails and Xlib reports the loss here.
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset (&ignore.sa_mask);
    ::sigaction (SIGPIPE, &ignore, &previousPipeAction);
}

LostDisplay::~LostDisplay()
{
    ::sigaction (SIGPIPE, &previousPipeAction, nullptr);
    juce::X11Symbols::getInstance()->xSetIOErrorHandler (previousHandler);
    endOnLoss = nullptr;
}

bool LostDisplay::isConnected() { return juce::XWindowSystem::getInstance()->getDisplay() != nullptr; }
