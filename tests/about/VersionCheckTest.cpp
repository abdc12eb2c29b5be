/*
 * Checks how a reply from the version site is turned into a Version by Version::fromText and how
 * VersionCheck::judgeReply compares it with the running version "1.0.8". A table of replies drives
 * one test, and a second test checks the weighting of minor and patch steps. nameOf turns each
 * Outcome into text, so a failed EXPECT_STREQ prints readable names.
 */
#include "ui/VersionCheck.h"

#include <gtest/gtest.h>

namespace
{
using VersionCheck::Outcome;
using VersionCheck::Version;

// One row of the table: the raw reply, the version it must parse to and the verdict against 1.0.8.
struct ReplyCase
{
    const char* reply;
    Version expectedVersion;
    Outcome expectedOutcome;
};

// The running version is 1.0.8.
const ReplyCase replyCases[] = {
    { "1.0.8", { 1, 0, 8 }, Outcome::upToDate },
    { " 1.0.8\n", { 1, 0, 8 }, Outcome::upToDate },
    { "1.0.8\r\n", { 1, 0, 8 }, Outcome::upToDate },
    { "+1. 0.\t8", { 1, 0, 8 }, Outcome::upToDate },
    { "1.0.8-beta", { 1, 0, 8 }, Outcome::upToDate },
    { "1.0.10", { 1, 0, 10 }, Outcome::newerAvailable },
    { "1.1.0", { 1, 1, 0 }, Outcome::newerAvailable },
    { "2", { 2, 0, 2 }, Outcome::newerAvailable },
    { "0.9.9", { 0, 9, 9 }, Outcome::notReleased },
    { "1.0.8.5", { 1, 0, 5 }, Outcome::notReleased },
    { "1.5", { 1, 0, 5 }, Outcome::notReleased },
    { "1.0.7", { 1, 0, 7 }, Outcome::notReleased },
    { "-1.0.8", { -1, 0, 8 }, Outcome::notReleased },
    { "version", { 0, 0, 0 }, Outcome::notReleased },
    { "\n", { 0, 0, 0 }, Outcome::notReleased },
    { "99999999999.0.0", { 2147483647, 0, 0 }, Outcome::newerAvailable },
    { "1.0.99999999999", { 1, 0, 2147483647 }, Outcome::newerAvailable },
    { "-99999999999.0.0", { -2147483647 - 1, 0, 0 }, Outcome::notReleased },
    { "", { 0, 0, 0 }, Outcome::noReply },
};

// Outcomes are compared as names, not as enum values, so that a failure shows words in gtest's
// output.
const char* nameOf (Outcome outcome)
{
    switch (outcome)
    {
        case Outcome::noReply:
            return "no reply";
        case Outcome::upToDate:
            return "up to date";
        case Outcome::newerAvailable:
            return "newer available";
        case Outcome::notReleased:
            return "not released";
    }

    // Reached only by a value outside the four named outcomes.
    return "?";
}
} // namespace

TEST (VersionCheck, readsAndJudgesEveryKindOfReply)
{
    for (const auto& c : replyCases)
    {
        SCOPED_TRACE (juce::String ("reply \"") + c.reply + "\"");

        // Per the table, the first number becomes the major and the last the patch, so "2" reads
        // as 2.0.2 and "1.5" as 1.0.5; numbers past int's range are clamped to INT_MAX or INT_MIN.
        const auto version = Version::fromText (c.reply);
        EXPECT_EQ (version.major, c.expectedVersion.major);
        EXPECT_EQ (version.minor, c.expectedVersion.minor);
        EXPECT_EQ (version.patch, c.expectedVersion.patch);

        // An empty reply counts as no reply, while unreadable text like "version" reads as 0.0.0
        // and so as not released.
        EXPECT_STREQ (nameOf (VersionCheck::judgeReply (c.reply, "1.0.8")), nameOf (c.expectedOutcome));
    }
}

TEST (VersionCheck, weighsPatchAsThousandthsOfMinor)
{
    // A patch of 1000 weighs as much as one minor step, yet the versions differ.
    EXPECT_STREQ (nameOf (VersionCheck::judgeReply ("1.0.1000", "1.1.0")), nameOf (Outcome::notReleased));
    // 1001 thousandths outweigh one minor step, so the reply counts as newer.
    EXPECT_STREQ (nameOf (VersionCheck::judgeReply ("1.0.1001", "1.1.0")), nameOf (Outcome::newerAvailable));
    // 1.999 weighs just under 2.0, so the reply is older than the running version.
    EXPECT_STREQ (nameOf (VersionCheck::judgeReply ("1.999.0", "2.0.0")), nameOf (Outcome::notReleased));
}
