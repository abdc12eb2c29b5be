/*
 * Finds and answers the alert windows that JUCE opens as top-level windows. openWindows scans the
 * top-level window list on each call and keeps the ones that are AlertWindows, so every helper
 * starts from a fresh list and nothing is cached between calls. pressButton triggers a click
 * directly, while clickButton sends a mouse press and release through each window's peer. closeAll
 * ends every modal state and then waits, and Answerer polls on a timer until a window appears.
 */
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

    // Only direct children are searched, so a button nested inside another component is not found.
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

bool clickButton (const juce::String& buttonText)
{
    bool answered = false;

    for (auto* window : openWindows())
    {
        auto* peer = window->getPeer();

        for (auto* child : window->getChildren())
        {
            auto* button = dynamic_cast<juce::Button*> (child);

            // A window with no peer cannot take the mouse events, so its buttons are passed over.
            if (peer == nullptr || button == nullptr || button->getButtonText() != buttonText)
                continue;

            bool clicked = false;
            // The handler is saved and wrapped so that clicked records whether the press and
            // release really fired the button; the handler still runs and is put back afterwards.
            const auto onClick = button->onClick;
            button->onClick = [&clicked, onClick]
            {
                clicked = true;

                if (onClick != nullptr)
                    onClick();
            };

            // The peer takes positions in the window's coordinates, so the button's centre is
            // converted into them.
            const auto centre = window->getLocalPoint (button, button->getLocalBounds().getCentre()).toFloat();
            const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
            const auto time = juce::Time::currentTimeMillis();
            peer->handleMouseEvent (mouse, centre, juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
            // The release comes one millisecond after the press with no button held, which
            // completes the click.
            peer->handleMouseEvent (mouse, centre, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 1);

            button->onClick = onClick;
            // Stays true once a button on any window has taken the click.
            answered = answered || clicked;
        }
    }

    return answered;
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
    // Polls every 20 ms until a window is open.
    startTimer (20);
}

Answerer::~Answerer() { stopTimer(); }

void Answerer::timerCallback()
{
    const auto windows = openWindows();

    if (windows.empty())
        return;

    // The timer stops before the answer is given, so only the first box found is answered.
    stopTimer();
    // The box is read before exitModalState closes it.
    answeredBox = findOpen().front();
    answered = true;
    windows.front()->exitModalState (result);
}
} // namespace AlertWindows
