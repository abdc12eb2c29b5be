/*
 * Compares a published version text with the running one and picks the message for the outcome.
 * Both texts are read into three numbers by Version::fromText. Equal numbers mean up to date;
 * otherwise the single order value decides between a newer release and one not yet released.
 */
#include "ui/VersionCheck.h"

#include "core/LeadingNumber.h"

namespace VersionCheck
{
Version Version::fromText (const juce::String& text)
{
    // The first and last dot differ only when there are at least two. "1.2" has one, so its minor
    // is 0 and its patch 2.
    const auto hasTwoDots = text.indexOfChar ('.') != text.lastIndexOfChar ('.');

    Version version;
    version.major = readLeadingInt (text.upToFirstOccurrenceOf (".", false, false));
    // For "1.2.3" the text after the first dot is "2.3", whose leading number is 2.
    version.minor = hasTwoDots ? readLeadingInt (text.fromFirstOccurrenceOf (".", false, false)) : 0;
    // Without a dot this reads the whole text, so "7" gives major 7 and patch 7.
    version.patch = readLeadingInt (text.fromLastOccurrenceOf (".", false, false));
    return version;
}

double Version::getOrderValue() const noexcept
{
    // 1.2.3 gives 1002.003 and 1.10.0 gives 1010, so 1.10.0 orders above 1.2.3.
    return (double) major * 1000.0 + (double) minor + (double) patch / 1000.0;
}

bool Version::operator== (const Version& other) const noexcept
{
    return major == other.major && minor == other.minor && patch == other.patch;
}

bool Version::operator!= (const Version& other) const noexcept
{
    return ! operator== (other);
}

Outcome judgeReply (const juce::String& reply, const juce::String& runningVersion)
{
    if (reply.isEmpty())
        return Outcome::noReply;

    const auto published = Version::fromText (reply);
    const auto running = Version::fromText (runningVersion);

    // Equality is decided on the three integers, so an exact match never rests on the floating
    // comparison.
    if (published == running)
        return Outcome::upToDate;

    if (published.getOrderValue() > running.getOrderValue())
        return Outcome::newerAvailable;

    // A published version below the running one means the running one has not been released yet.
    return Outcome::notReleased;
}

Message describe (Outcome outcome)
{
    switch (outcome)
    {
        case Outcome::upToDate:
            return { juce::MessageBoxIconType::InfoIcon, "Application is up to date" };
        case Outcome::newerAvailable:
            return { juce::MessageBoxIconType::WarningIcon, "Newer version of application is available from website\n(url at bottom of this page)" };
        case Outcome::notReleased:
            return { juce::MessageBoxIconType::WarningIcon, "This version of the application han't been released yet" };
        case Outcome::noReply:
            // Falls through to the message after the switch.
            break;
    }

    return { juce::MessageBoxIconType::WarningIcon, "Couldn't retrieve version details from website" };
}

} // namespace VersionCheck
