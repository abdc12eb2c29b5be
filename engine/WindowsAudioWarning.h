#pragma once

/** Tells the user, in an asynchronous warning box, that Windows Audio devices rarely
    give consistent latency measurements. The engine's only user interface. */
void showWindowsAudioWarning();
