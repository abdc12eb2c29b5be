#pragma once

#include "core/DeferredCall.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

/** Fetches the version file that a site publishes, on a thread of its own, so that the
    window keeps answering however the site behaves.

    The whole exchange is bounded: a site that has not delivered the file within the
    time-out is given up, whether it never answered, stalled after its headers or trickles.
    The outcome reaches the message thread. Destroying the fetch gives up a running one and
    waits for its thread; no reply arrives afterwards. */
class PublishedVersionFetch final
{
public:
    /** Called on the message thread with the file's text, or with empty text when the site
        could not be reached, failed, answered with a status other than 200, cut its reply
        short or did not finish within the time-out. */
    using ReplyHandler = std::function<void (const juce::String& reply)>;

    /** The name of the thread that fetches, as the system lists it. */
    static constexpr const char* threadName = "version check";

    PublishedVersionFetch (juce::URL versionFile, int timeoutMilliseconds, ReplyHandler onReply);
    ~PublishedVersionFetch();

    /** Starts a fetch, unless one is under way; returns whether it started one. Message
        thread. */
    bool start();

    /** Whether a fetch is under way: from start() until its reply has been handed over. */
    bool isRunning() const;

private:
    using Deadline = std::chrono::steady_clock::time_point;

    void fetch (Deadline deadline);
    void cancelUnlessDoneBy (Deadline deadline, juce::WebInputStream& stream);
    juce::String readReply (juce::WebInputStream& stream);
    void handOver();

    const juce::URL file;
    const int timeoutMs;
    const ReplyHandler replyHandler;

    std::mutex lock;
    std::condition_variable changed;
    bool fetched = false; // the fetching thread has finished with the stream
    bool stopRequested = false; // the owner is going away
    bool cancelled = false; // the stream was cancelled: whatever it gave counts for nothing
    juce::String reply;

    std::thread thread;
    DeferredCall replyDelivery { [this]
                                 { handOver(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PublishedVersionFetch)
};
