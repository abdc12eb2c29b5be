#pragma once

/** Reaches the parts of the application object that a test drives or looks at: the engine,
    the device manager, the debug log, the look-and-feel, the results log, the window's
    content and the audio start-up. A template on the application's class, so that this helper needs nothing of
    the layers above the engine. */
template <typename Application>
class ApplicationProbe final
{
public:
    explicit ApplicationProbe (Application& applicationToReach) : app (applicationToReach) {}

    auto& deviceManager() const noexcept { return app.deviceManager; }
    auto& sweepTester() const noexcept { return app.sweepTester; }
    auto& lookAndFeel() const noexcept { return app.lookAndFeel; }
    /** The debug log, once initialise() has opened it. */
    auto& debugLog() const noexcept { return *app.logger; }
    /** The main window's content, once initialise() has made the window. */
    auto& mainComponent() const noexcept { return app.mainWindow->getMainComponent(); }
    /** The results log, once initialise() has made it. */
    auto& resultsLog() const noexcept { return *app.resultsLog; }
    /** The results log's measurements log, made with it. */
    auto& measurementsLog() const noexcept { return *app.measurementsLog; }

    /** Has the audio start-up give up the steps it has not begun, and waits for its thread
        until it has sat still for the given time; false while it is still inside a driver call. */
    bool finishAudioStartup (int stillMilliseconds) const { return app.audioStartup.finish (stillMilliseconds); }

private:
    Application& app;
};
