#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>

#include <sys/types.h>

class X11Connection;

/** Top-level windows on the X display, as another process shows them. */
namespace X11Windows
{
/** The bounds of a shown top-level window that the process owns, if it has one. */
std::optional<juce::Rectangle<int>> findShownWindowOf (pid_t processId);

/** Sees the requests to maximise a window that programs send to the window manager (Xvfb
    has none, so they change nothing else that could be seen). Only requests sent while the
    watcher exists are seen: make it before the program starts. */
class MaximiseRequests final
{
public:
    /** Watches the display of this name, or that of DISPLAY when the name is empty. */
    explicit MaximiseRequests (const juce::String& displayName = {});
    ~MaximiseRequests();

    /** Whether a window of the process has asked to be maximised. */
    bool hasSeenOneFrom (pid_t processId);

private:
    std::unique_ptr<X11Connection> connection;
    juce::Array<unsigned long> maximisedWindows;

    JUCE_DECLARE_NON_COPYABLE (MaximiseRequests)
};
} // namespace X11Windows
