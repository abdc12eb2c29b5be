#pragma once

/** Tells the user, in an asynchronous warning box, that Windows Audio devices rarely
    give consistent latency measurements. The application shows it when the engine finds
    such a device. */
void showWindowsAudioWarning();
