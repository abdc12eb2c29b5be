#include <dlfcn.h>

#include <initializer_list>

namespace
{
/** JUCE loads the X11 libraries itself and unloads them when it shuts down, before the
    leak check runs. What those libraries still hold for the rest of the run (their locale
    caches, for instance) is then reachable from nowhere and reported as leaked. Holding
    one more reference keeps the libraries, and so the pointers to that memory, in place. */
struct KeepX11Loaded
{
    KeepX11Loaded()
    {
        for (auto* library : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1", "libXrender.so.1", "libXrandr.so.2" })
            dlopen (library, RTLD_LAZY | RTLD_GLOBAL);
    }
};

const KeepX11Loaded keepX11Loaded;
} // namespace
