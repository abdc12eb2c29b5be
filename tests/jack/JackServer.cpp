#include "tests/jack/JackServer.h"

#include "support/ChildProcesses.h"
#include "support/TestEnvironment.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
constexpr int toolTimeoutMs = 10000;
constexpr int otherServersTimeoutMs = 300000;

/** Waits, within the time-out, for the machine-wide lock of the JACK tests; returns the
    locked file, or -1. */
int lockJackTests()
{
    // Shared by every user of the machine: a lock needs no more than reading, and a file that
    // another user made in /tmp may be opened but not created again.
    constexpr auto lockPath = "/tmp/tamberlo-jack-tests.lock";
    auto file = ::open (lockPath, O_RDONLY | O_CLOEXEC);

    if (file < 0 && errno == ENOENT)
        file = ::open (lockPath, O_CREAT | O_RDONLY | O_CLOEXEC, 0644);

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) otherServersTimeoutMs;

    while (file >= 0 && ::flock (file, LOCK_EX | LOCK_NB) != 0)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            ::close (file);
            return -1;
        }

        juce::Thread::sleep (50);
    }

    return file;
}

/** Root, or a user with an rtprio limit, may ask for real-time scheduling; jackd -R asked by
    another user starts all the same, without it. */
bool userMayUseRealTime()
{
    rlimit limit {};
    return ::geteuid() == 0 || (::getrlimit (RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur > 0);
}

/** True when one of the process's threads runs with a real-time policy. */
bool hasRealTimeThread (pid_t pid)
{
    for (const auto& task : juce::File ("/proc/" + juce::String (pid) + "/task").findChildFiles (juce::File::findDirectories, false))
    {
        const auto policy = ::sched_getscheduler ((pid_t) task.getFileName().getIntValue());

        if (policy == SCHED_FIFO || policy == SCHED_RR)
            return true;
    }

    return false;
}
} // namespace

JackServer::JackServer (const juce::String& serverName, int serverSampleRate, int serverPeriod)
    : name (serverName),
      sampleRate (serverSampleRate),
      period (serverPeriod),
      lockFile (lockJackTests())
{
    if (lockFile < 0)
        return;

    // Clients of this process use this server and never start one of their own.
    ::setenv ("JACK_NO_START_SERVER", "1", 1);
    ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);

    running = startServer();
}

bool JackServer::startServer()
{
    // Without real-time scheduling a busy machine delays the dummy backend's cycles, and
    // every late cycle flags the measurement that it falls into.
    if (userMayUseRealTime() && startServer (true))
        return true;

    return startServer (false);
}

bool JackServer::startServer (bool withRealTime)
{
    ChildProcesses::stop (serverPid, 20000);
    const auto output = TestEnvironment::getHome().getNonexistentChildFile ("jackd-" + name, ".log", false);
    serverOutputs.add (output);
    serverPid = ChildProcesses::start ({ "jackd", "-n", name, withRealTime ? "--realtime" : "--no-realtime", "-d", "dummy", "-r", juce::String (sampleRate), "-p", juce::String (period) },
                                       output,
                                       output);
    // A busy machine may take many seconds to start the server: it is waited for while its
    // process lives, within the tests' usual bound.
    bool answers = false;
    const auto settled = serverPid > 0 && TestEnvironment::waitWithoutMessages ("the JACK server " + name + " to answer or end", [&]
                                                                                {
                                                                                    answers = serverAnswers();
                                                                                    return answers || ChildProcesses::hasEnded (serverPid); });
    answers = settled && answers;
    realTime = answers && hasRealTimeThread (serverPid);
    return answers;
}

bool JackServer::serverAnswers() const
{
    return ChildProcesses::runAndRead ({ "jack_wait", "-s", name, "-c" }, toolTimeoutMs).trim() == "running";
}

int JackServer::lateCyclesOf (const juce::String& clientName) const
{
    return countServerOutputLines ("JackEngine::XRun: client = " + clientName + " was not finished");
}

int JackServer::lateCyclesOfAnyone() const
{
    return countServerOutputLines ("JackTimedDriver::Process XRun") + countServerOutputLines ("JackEngine::XRun: client = ");
}

int JackServer::countServerOutputLines (const juce::String& text) const
{
    int count = 0;

    for (const auto& output : serverOutputs)
        for (const auto& line : juce::StringArray::fromLines (output.loadFileAsString()))
            count += line.startsWith (text) ? 1 : 0;

    return count;
}

void JackServer::stop()
{
    ChildProcesses::stop (serverPid, 20000);
    serverPid = -1;
    running = false;
    removeLeftoverSemaphores();
}

bool JackServer::restart()
{
    if (lockFile >= 0 && serverPid < 0)
        running = startServer();

    return running;
}

JackServer::~JackServer()
{
    resume();
    // The server first: it closes its clients in order and ends within a second or two,
    // where a server whose client was killed waits several seconds for it.
    stop();
    ChildProcesses::stop (delayClientPid, 5000);
    removeLeftoverSemaphores();

    if (lockFile >= 0)
        ::close (lockFile);
}

void JackServer::pause()
{
    if (serverPid > 0)
        ::kill (serverPid, SIGSTOP);
}

void JackServer::resume()
{
    if (serverPid > 0)
        ::kill (serverPid, SIGCONT);
}

bool JackServer::connect (const juce::String& source, const juce::String& destination)
{
    return ChildProcesses::run ({ "jack_connect", "-s", name, source, destination }, toolTimeoutMs) == 0;
}

bool JackServer::disconnect (const juce::String& source, const juce::String& destination)
{
    return ChildProcesses::run ({ "jack_disconnect", "-s", name, source, destination }, toolTimeoutMs) == 0;
}

bool JackServer::startDelayClient (int delaySamples)
{
    delayClientPid = ChildProcesses::start ({ "jack_latent_client", juce::String (delaySamples) });

    // It connects itself to the system ports, a moment after its ports appear; only our loop
    // may pass through it.
    return waitForConnection ("system:capture_1", "latent:input")
           && waitForConnection ("latent:output", "system:playback_1")
           && disconnect ("system:capture_1", "latent:input")
           && disconnect ("latent:output", "system:playback_1");
}

void JackServer::removeLeftoverSemaphores() const
{
    // A client that ends with its server leaves its semaphore behind.
    for (const auto& file : juce::File ("/dev/shm").findChildFiles (juce::File::findFiles, false, "jack_sem.*_" + name + "_*"))
        file.deleteFile();
}

bool JackServer::waitForConnection (const juce::String& source, const juce::String& destination)
{
    return TestEnvironment::waitUntil ("the JACK connection " + source + " -> " + destination, [&]
                                       { return isConnected (source, destination); });
}

bool JackServer::isConnected (const juce::String& source, const juce::String& destination)
{
    // jack_lsp -c lists each port, then each port it is connected to, indented.
    const auto lines = juce::StringArray::fromLines (ChildProcesses::runAndRead ({ "jack_lsp", "-s", name, "-c" }, toolTimeoutMs));
    bool inSource = false;

    for (const auto& line : lines)
    {
        if (! line.startsWithChar (' '))
            inSource = line == source;
        else if (inSource && line.trim() == destination)
            return true;
    }

    return false;
}
