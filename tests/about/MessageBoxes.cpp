/*
 * Finds the message boxes that are open, as AlertWindows among the top-level windows.
 * takeMessageBox waits for one, copies what it shows, then closes it with its OK button, or with
 * exitModalState if that does not close it within two seconds. closeAllMessageBoxes closes every
 * box left, so none outlives a test.
 */
#include "MessageBoxes.h"

#include "support/TestEnvironment.h"

namespace
{
constexpr int closeTimeoutMs = 2000;

// Only compares the pointer against the windows open now, so a box already deleted is never
// dereferenced here.
bool isOpen (juce::AlertWindow* box)
{
    return findOpenMessageBoxes().contains (box);
}
} // namespace

juce::Array<juce::AlertWindow*> findOpenMessageBoxes()
{
    juce::Array<juce::AlertWindow*> boxes;

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            boxes.add (box);

    return boxes;
}

std::optional<ShownMessageBox> takeMessageBox (int timeoutMilliseconds)
{
    if (! TestEnvironment::waitUntil ([]
                                      { return ! findOpenMessageBoxes().isEmpty(); },
                                      timeoutMilliseconds))
        return std::nullopt;

    // If several boxes are open, the first in the top-level window order is taken.
    auto* box = findOpenMessageBoxes().getFirst();

    ShownMessageBox shown;
    shown.title = box->getName();
    // The box describes itself to accessibility as its title, ". " and its message.
    shown.message = box->getDescription().fromFirstOccurrenceOf (shown.title + ". ", false, false);
    shown.icon = box->getAlertType();
    shown.numButtons = box->getNumButtons();

    // The flag records whether the OK click alone closed the box within the time-out.
    box->triggerButtonClick ("OK");
    shown.closedByOkButton = TestEnvironment::waitUntil ([box]
                                                         { return ! isOpen (box); },
                                                         closeTimeoutMs);

    if (! shown.closedByOkButton)
    {
        box->exitModalState (0);
        TestEnvironment::waitUntil ([box]
                                    { return ! isOpen (box); },
                                    closeTimeoutMs);
    }

    return shown;
}

void closeAllMessageBoxes()
{
    for (auto* box : findOpenMessageBoxes())
        box->exitModalState (0);

    TestEnvironment::waitUntil ([]
                                { return findOpenMessageBoxes().isEmpty(); },
                                closeTimeoutMs);
}
