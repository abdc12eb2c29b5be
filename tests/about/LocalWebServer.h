#pragma once

#include <juce_core/juce_core.h>

/** A small web server on 127.0.0.1 for tests, run as a python3 child process. It answers
    a GET with the file of that path in a folder of the running test's own HOME, which no
    test running beside it shares (status 200), or with the
    text "404 Not Found" and status 404 when there is no such file. */
class LocalWebServer final
{
public:
    LocalWebServer();
    ~LocalWebServer();

    /** Whether the server came up and is still serving. */
    bool isRunning() const;

    /** "http://127.0.0.1:<port>", the address to put in front of a path. */
    juce::String getAddress() const;

    /** Serves the given content at the given path (which starts with a slash). */
    void serveFile (const juce::String& path, const juce::String& content);

    /** Stops answering: the file at the path is removed. */
    void removeFile (const juce::String& path);

    /** Ends the server; its port then refuses connections. */
    void stop();

private:
    juce::File folder;
    juce::ChildProcess process;
    int port = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalWebServer)
};
