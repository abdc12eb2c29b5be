#include "ui/PublishedVersionFetch.h"

#include "ui/VersionCheck.h"

#include <pthread.h>
#include <utility>

PublishedVersionFetch::PublishedVersionFetch (juce::URL versionFile, int timeoutMilliseconds, ReplyHandler onReply)
    : file (std::move (versionFile)), timeoutMs (timeoutMilliseconds), replyHandler (std::move (onReply))
{
}

PublishedVersionFetch::~PublishedVersionFetch()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        stopRequested = true;
    }

    changed.notify_all();

    if (thread.joinable())
        thread.join();
}

bool PublishedVersionFetch::start()
{
    if (isRunning())
        return false;

    {
        const std::lock_guard<std::mutex> guard (lock);
        fetched = false;
        cancelled = false;
        reply.clear();
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    thread = std::thread ([this, deadline]
                          { fetch (deadline); });
    return true;
}

bool PublishedVersionFetch::isRunning() const
{
    return thread.joinable();
}

void PublishedVersionFetch::fetch (Deadline deadline)
{
    pthread_setname_np (pthread_self(), threadName);

    juce::WebInputStream stream (file, false);
    stream.withConnectionTimeout (timeoutMs);

    // JUCE's time-out covers only the connection: a site that takes the request and then
    // never answers would keep the stream reading for ever. The stream is cancelled from
    // beside it instead, when the whole exchange has not ended in time.
    std::thread guard ([this, deadline, &stream]
                       { cancelUnlessDoneBy (deadline, stream); });

    auto text = readReply (stream);

    {
        const std::lock_guard<std::mutex> guardLock (lock);
        fetched = true;
    }

    changed.notify_all();
    guard.join();

    {
        const std::lock_guard<std::mutex> guardLock (lock);
        reply = cancelled ? juce::String() : std::move (text);
    }

    replyDelivery.trigger();
}

void PublishedVersionFetch::cancelUnlessDoneBy (Deadline deadline, juce::WebInputStream& stream)
{
    std::unique_lock<std::mutex> guard (lock);
    changed.wait_until (guard, deadline, [this]
                        { return fetched || stopRequested; });

    if (! fetched)
    {
        cancelled = true;
        stream.cancel();
    }
}

juce::String PublishedVersionFetch::readReply (juce::WebInputStream& stream)
{
    if (! stream.connect (nullptr))
        return {};

    // What the stream reports is read under the lock, so that a cancel never runs beside it.
    {
        const std::lock_guard<std::mutex> guard (lock);

        if (cancelled || stream.getStatusCode() != 200)
            return {};
    }

    juce::MemoryOutputStream text;
    const auto bytesRead = text.writeFromInputStream (stream, VersionCheck::maximumReplyBytes);

    // A reply cut off by a closed or stalled connection could read as another version
    // ("11" of "1.0.11"); only a reply that ended as announced counts. One that reached
    // the read limit was not cut off: the rest was not asked for.
    if (bytesRead < VersionCheck::maximumReplyBytes)
    {
        const std::lock_guard<std::mutex> guard (lock);
        const auto announced = stream.getTotalLength();

        if (cancelled || stream.isError() || (announced >= 0 && bytesRead < announced))
            return {};
    }

    return text.toString();
}

void PublishedVersionFetch::handOver()
{
    // The thread handed its reply over as its last act, so this join ends at once.
    thread.join();

    juce::String text;

    {
        const std::lock_guard<std::mutex> guard (lock);
        text = std::exchange (reply, {});
    }

    replyHandler (text);
}
