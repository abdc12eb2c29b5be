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
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    // A tooltip that hides has the whole parent painted again: at a zoom that puts its edges
    // inside pixels of the screen, a repaint of its own area alone can leave a pixel of it
    // showing. Tooltips hide seldom, so the larger paint costs nothing that matters.
    if (! isVisible())
    {
        if (! shownBounds.isEmpty())
            parent->repaint();

        shownBounds = {};
        return;
    }

    if (! shownBounds.isEmpty())
        parent->repaint (shownBounds.expanded (1));

    shownBounds = getBounds();
}
