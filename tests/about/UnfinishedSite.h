#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

/** A site on 127.0.0.1 that never finishes a reply. It takes every connection, waits for
    the request and sends only the given start of a reply (nothing at all when it is empty),
    then either closes the connection at once or holds it open without another word until
    the client leaves, the hold limit has passed or the site is destroyed. The limit frees
    a client that would otherwise wait for ever. It serves as a web site and as a proxy
    alike: a proxy's CONNECT request is taken like any other. */
class UnfinishedSite final
{
public:
    enum class Then
    {
        closes,
        stalls
    };

    UnfinishedSite (juce::String replyStart, Then then, int holdLimitMilliseconds = 20000);
    ~UnfinishedSite();

    /** "http://127.0.0.1:<port>". */
    juce::String getAddress() const;

    /** The connections taken so far. */
    int getConnectionCount() const noexcept { return connectionCount; }

    /** Whether the site holds a client's connection open now. */
    bool isHoldingAClient() const noexcept { return holdingCount > 0; }

private:
    void run();

    juce::StreamingSocket listener;
    const juce::String start;
    const Then afterStart;
    const int holdLimitMs;

    std::atomic<int> connectionCount { 0 };
    std::atomic<int> holdingCount { 0 };
    std::atomic<bool> ending { false };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnfinishedSite)
};
