#include "support/AlertWindows.h"

#include "support/TestEnvironment.h"

namespace AlertWindows
{
namespace
{
std::vector<juce::AlertWindow*> openWindows()
{
    std::vector<juce::AlertWindow*> windows;

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            windows.push_back (alert);

    return windows;
}
} // namespace

std::vector<Box> findOpen()
{
    std::vector<Box> boxes;

    // JUCE keeps the message only in the window's accessible description, after the title.
    for (auto* window : openWindows())
        boxes.push_back ({ window->getName(),
                           window->getDescription().fromFirstOccurrenceOf (window->getName() + ". ", false, false),
                           window->getAlertType() });

    return boxes;
}

bool pressButton (const juce::String& buttonText)
{
    const auto windows = openWindows();

    if (windows.empty())
        return false;

    for (auto* child : windows.front()->getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == buttonText)
        {
            button->triggerClick();
            return true;
        }
    }

    return false;
}

void closeAll()
{
    for (auto* window : openWindows())
        window->exitModalState (0);

    EXPECT_TRUE (TestEnvironment::waitUntil ("every alert window to close", []
                                             { return openWindows().empty(); }));
}

Answerer::Answerer (int buttonResult) : result (buttonResult)
{
    startTimer (20);
}

Answerer::~Answerer() { stopTimer(); }

void Answerer::timerCallback()
{
    const auto windows = openWindows();

    if (windows.empty())
        return;

    stopTimer();
    answeredBox = findOpen().front();
    answered = true;
    windows.front()->exitModalState (result);
}
} // namespace AlertWindows
