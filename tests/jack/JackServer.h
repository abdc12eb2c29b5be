#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

/** A JACK server of this test's own, on the dummy backend, and the clients the test adds
    to it. Everything it starts it stops again, by process id.

    JACK names a client's socket after the client alone, not after its server, so clients
    of the same name on two servers at once disturb each other: only one such server runs
    at a time on the machine, which a lock file sees to. */
class JackServer final
{
public:
    /** Starts the server and makes it the one that every JACK client of this process uses.
        JACK keeps a few server slots for the whole machine and frees a dead server's slot
        only for a server of the same name, so each test uses a fixed name of its own. */
    JackServer (const juce::String& serverName, int sampleRate, int period);
    ~JackServer();

    /** Ends the server, as a user or the system would (SIGTERM), while its clients run on. */
    void stop();
    /** Starts the server again after stop(); returns whether it answers. */
    bool restart();

    /** Stops the server's process (SIGSTOP), so that it answers nobody, or lets it go on. */
    void pause();
    void resume();

    /** True once the server answers (and no other test's server runs). */
    bool isRunning() const noexcept { return running; }

    /** True when the server's cycles run with real-time scheduling, which the user may have as
        root or with an rtprio limit: a busy machine then no longer delays them, nor the
        cycles of its clients, which libjack gives the same scheduling. */
    bool runsInRealTime() const noexcept { return realTime; }

    /** How many cycles the server found the named client not finished with, so far: late
        cycles of that client's own, or of a client before it in the graph. */
    int lateCyclesOf (const juce::String& clientName) const;
    /** How many cycles the server itself started late, or found any client not finished
        with, so far. */
    int lateCyclesOfAnyone() const;

    bool connect (const juce::String& source, const juce::String& destination);
    bool disconnect (const juce::String& source, const juce::String& destination);

    /** Starts a client that delays its input by the given number of samples, with the ports
        "latent:input" and "latent:output", and takes it off the system ports. */
    bool startDelayClient (int delaySamples);

private:
    bool startServer();
    bool startServer (bool withRealTime);
    /** True when the server takes a client now. */
    bool serverAnswers() const;
    int countServerOutputLines (const juce::String& text) const;
    bool waitForConnection (const juce::String& source, const juce::String& destination);
    bool isConnected (const juce::String& source, const juce::String& destination);
    void removeLeftoverSemaphores() const;

    juce::String name;
    int sampleRate = 0;
    int period = 0;
    int lockFile = -1;
    pid_t serverPid = -1;
    pid_t delayClientPid = -1;
    bool running = false;
    bool realTime = false;
    /** The server's output of each start, in which it reports its late cycles. */
    juce::Array<juce::File> serverOutputs;

    JUCE_DECLARE_NON_COPYABLE (JackServer)
};
