#pragma once

#include "core/AppInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The pieces of the version check: reading a version text, judging the published
    version against the running one and the message that tells the user the outcome.
    The published text itself is fetched by PublishedVersionFetch. */
namespace VersionCheck
{
/** Where the maker's site publishes the current version, below the site's address. */
inline const juce::String versionFilePath = juce::String ("/product_versions/") + AppInfo::name + ".txt";

/** How long the check waits for the site's whole answer before it gives up. */
inline constexpr int timeoutMs = 5000;

/** The most of a reply that is read: a version is a few characters, and an endless
    reply must not keep the check. */
inline constexpr int maximumReplyBytes = 1024;

/** A version as three numbers: major, minor and patch. */
struct Version
{
    int major = 0;
    int minor = 0;
    int patch = 0;

    /** Reads "major.minor.patch" leniently, each number as atoi reads the start of its
        piece of text: major before the first dot, minor after the first dot (only when
        there are at least two dots), patch after the last dot. Without a dot the whole
        text is both major and patch. */
    static Version fromText (const juce::String& text);

    /** The value versions are ordered by: major × 1000 + minor + patch ÷ 1000. */
    double getOrderValue() const noexcept;

    bool operator== (const Version& other) const noexcept;
    bool operator!= (const Version& other) const noexcept;
};

enum class Outcome
{
    noReply,
    upToDate,
    newerAvailable,
    notReleased
};

/** Judges the site's reply against the running version; an empty reply is no reply. */
Outcome judgeReply (const juce::String& reply, const juce::String& runningVersion);

/** What the user is told about an outcome. */
struct Message
{
    juce::MessageBoxIconType icon;
    juce::String text;
};

Message describe (Outcome outcome);

} // namespace VersionCheck
