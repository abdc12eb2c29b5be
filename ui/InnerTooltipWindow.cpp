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

    // Everywhere it stood since it was shown is painted over again when it hides, in case
    // the parent painted one of those places while the tooltip still covered it.
    if (! isVisible())
        shownBounds = {};
    else
        shownBounds = shownBounds.isEmpty() ? getBounds() : shownBounds.getUnion (getBounds());
}
