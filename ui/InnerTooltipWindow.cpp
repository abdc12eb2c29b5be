#include "ui/InnerTooltipWindow.h"

InnerTooltipWindow::InnerTooltipWindow (juce::Component& parent, int delayMilliseconds)
    : juce::TooltipWindow (&parent, delayMilliseconds)
{
}

void InnerTooltipWindow::moved() { repaintWhereItWas(); }

void InnerTooltipWindow::resized() { repaintWhereItWas(); }

void InnerTooltipWindow::visibilityChanged() { repaintWhereItWas(); }

void InnerTooltipWindow::repaintWhereItWas()
{
    if (auto* parent = getParentComponent(); parent != nullptr && ! shownBounds.isEmpty())
        parent->repaint (shownBounds.expanded (1));

    shownBounds = isVisible() ? getBounds() : juce::Rectangle<int>();
}
