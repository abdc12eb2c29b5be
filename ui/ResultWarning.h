#pragma once

#include "engine/RtlResult.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/** The one warning a finished measurement may deserve, by order of precedence: a glitch,
    a restart, a stop or an error of the device, or a test signal that was not found. */
namespace ResultWarning
{
struct Warning
{
    juce::String title;
    juce::String message;
};

/** The warning for a result, or none for a valid result without device problems. */
std::optional<Warning> forResult (const RtlResult& result);

/** Shows the result's warning, if any, in an asynchronous message box. */
void showFor (const RtlResult& result);
} // namespace ResultWarning
