/*
 * Probes the X server with a short-lived connection, so that a program can report a missing
 * display and end by itself.
 */
#include "engine/core/DisplayCheck.h"

#include "engine/scene/Diagnostics.h"

#include <X11/Xlib.h>
#include <ostream>

namespace zeph {

const char* const kNoDisplayMessage = "cannot open a window: no display; is DISPLAY set?";

bool displayAvailable() {
    // Null makes Xlib take the display name from DISPLAY.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

bool checkDisplayForWindow() {
    if (displayAvailable()) {
        return true;
    }
    diagnostics() << kNoDisplayMessage << std::endl;
    return false;
}

} // namespace zeph
