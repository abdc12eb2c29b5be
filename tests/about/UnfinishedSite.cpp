#include "UnfinishedSite.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr int pollIntervalMs = 10;

struct Client
{
    std::unique_ptr<juce::StreamingSocket> socket;
    juce::uint32 acceptedAt = 0;
    juce::String request;
    bool answered = false;
};
} // namespace

UnfinishedSite::UnfinishedSite (juce::String replyStart, Then then, int holdLimitMilliseconds)
    : start (std::move (replyStart)), afterStart (then), holdLimitMs (holdLimitMilliseconds)
{
    // Port 0 lets the system choose a free port; getAddress reports the port actually bound.
    listener.createListener (0, "127.0.0.1");
    thread = std::thread ([this]
                          { run(); });
}

UnfinishedSite::~UnfinishedSite()
{
    ending = true;
    thread.join();
}

juce::String UnfinishedSite::getAddress() const
{
    return "http://127.0.0.1:" + juce::String (listener.getBoundPort());
}

void UnfinishedSite::run()
{
    std::vector<Client> clients;

    while (! ending)
    {
        // Waits up to 10 ms for a connection, which also paces the loop.
        if (listener.waitUntilReady (true, pollIntervalMs) == 1)
        {
            if (auto* accepted = listener.waitForNextConnection())
            {
                clients.push_back ({ std::unique_ptr<juce::StreamingSocket> (accepted), juce::Time::getMillisecondCounter(), {}, false });
                ++connectionCount;
                ++holdingCount;
            }
        }

        for (auto client = clients.begin(); client != clients.end();)
        {
            auto left = false;

            // Reads everything already waiting without blocking. A read of 0 or less means the
            // client closed the connection or the read failed.
            while (! left && client->socket->waitUntilReady (true, 0) == 1)
            {
                char buffer[1024];
                const auto got = client->socket->read (buffer, (int) sizeof (buffer), false);
                left = got <= 0;

                if (! left)
                    client->request += juce::String (buffer, (size_t) got);
            }

            // The reply starts as soon as the header's blank line has arrived; no body is waited
            // for. It is sent once per client.
            if (! left && ! client->answered && client->request.contains ("\r\n\r\n"))
            {
                client->answered = true;
                client->socket->write (start.toRawUTF8(), (int) start.getNumBytesAsUTF8());
                left = afterStart == Then::closes;
            }

            // The limit runs from acceptance, not from the reply. Unsigned subtraction keeps the
            // elapsed time right if the millisecond counter wraps.
            if (left || juce::Time::getMillisecondCounter() - client->acceptedAt > (juce::uint32) holdLimitMs)
            {
                // Erasing destroys the socket, which closes the connection.
                client = clients.erase (client);
                --holdingCount;
            }
            else
            {
                ++client;
            }
        }
    }

    // The remaining clients are destroyed with the vector as run returns, so nothing is held any
    // more.
    holdingCount = 0;
}
