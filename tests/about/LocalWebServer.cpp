/*
 * Runs a python3 HTTP server as a child process that serves files from a "site" folder in a fresh
 * home. The script writes its port to a side file and renames it into place, so the constructor's
 * polling never reads a partial number. If the folder, the process start or the wait fails, the
 * port stays 0, and isRunning then reports false. Files are added or removed directly in the
 * folder, and the script reads the folder again on each request.
 */
#include "LocalWebServer.h"

#include "support/TestEnvironment.h"

namespace
{
// Binds a free port, writes its number to a file once it listens, then serves.
const char* const serverScript = R"PY(
import http.server, os, sys
root, port_file = sys.argv[1], sys.argv[2]

class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        path = os.path.join(root, self.path.lstrip("/"))
        status, body = 404, b"404 Not Found"
        if os.path.isfile(path):
            with open(path, "rb") as f:
                status, body = 200, f.read()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass

server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(port_file + ".part", "w") as f:
    f.write(str(server.server_port))
os.replace(port_file + ".part", port_file)
server.serve_forever()
)PY";

// Generous: a passing start ends the wait at once, and python starts slowly on a loaded machine.
constexpr int startTimeoutMs = 60000;
// How long the destructor and stop wait for the killed process to end.
constexpr int stopTimeoutMs = 5000;
} // namespace

LocalWebServer::LocalWebServer()
    : folder (TestEnvironment::freshHome ("web-server"))
{
    const auto site = folder.getChildFile ("site");
    const auto portFile = folder.getChildFile ("port");

    // Returning here leaves the port at 0, so isRunning is false.
    if (! site.createDirectory())
        return;

    if (! process.start (juce::StringArray { "python3", "-c", serverScript, site.getFullPathName(), portFile.getFullPathName() }, 0))
        return;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) startTimeoutMs;

    // Polls every 10 ms until the port file appears, the process dies or the deadline passes.
    while (! portFile.existsAsFile() && process.isRunning() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (10);

    // If the file never appeared, the text is empty and getIntValue gives 0, which marks the start
    // as failed.
    port = portFile.loadFileAsString().getIntValue();
}

LocalWebServer::~LocalWebServer()
{
    // Stopped first, so the server is not left reading from a folder being deleted.
    stop();
    folder.deleteRecursively();
}

bool LocalWebServer::isRunning() const
{
    return port > 0 && process.isRunning();
}

juce::String LocalWebServer::getAddress() const
{
    return "http://127.0.0.1:" + juce::String (port);
}

void LocalWebServer::serveFile (const juce::String& path, const juce::String& content)
{
    // The path starts with a slash: "site" + "/a/b.txt" gives site/a/b.txt. The script strips the
    // request path's slash and joins the rest to the same root.
    const auto file = folder.getChildFile ("site" + path);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (content, false, false, nullptr);
}

void LocalWebServer::removeFile (const juce::String& path)
{
    folder.getChildFile ("site" + path).deleteFile();
}

void LocalWebServer::stop()
{
    if (process.isRunning())
    {
        process.kill();
        process.waitForProcessToFinish (stopTimeoutMs);
    }
}
