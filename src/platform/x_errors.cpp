// The X errors the program lives through.
#include "platform/sdl_backend.h"

// Last: the X11 headers define words like None and Bool.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace platform {

namespace {

XErrorHandler previous_handler = nullptr;

// A BadWindow (or BadDrawable) that Xlib's default handler would turn into
// an exit with status 1, though nothing is lost:
// - SDL wakes its own event wait by sending an event to our newest window
//   over a second connection. When that window is destroyed just after (an
//   answered message box, or every window once the game ends), the server
//   may see the destroy first.
// - SDL asks where a window is as it reads an event about it. Under a window
//   manager the window asked about may be gone by then; the answer is no
//   longer wanted.
// - The window manager's own window, asked whether it names itself, is gone
//   when the manager has died: the question then reads nothing.
bool harmless(const XErrorEvent& e) {
    switch (e.request_code) {
    case X_SendEvent:
    case X_TranslateCoords:
    case X_GetWindowAttributes:
    case X_QueryTree:
    case X_GetProperty:
        return e.error_code == BadWindow;
    case X_GetGeometry:  // asks of any drawable, and says so
        return e.error_code == BadDrawable;
    default:
        return false;
    }
}

int on_x_error(Display* display, XErrorEvent* e) {
    if (harmless(*e)) return 0;
    return previous_handler ? previous_handler(display, e) : 0;
}

}  // namespace

void tolerate_stale_wakeups() {
    // Set before SDL starts on X11: SDL keeps the handler it found and puts it
    // back before it closes the second connection, where the error may wait.
    // The handler is the library's own, one for all connections.
    previous_handler = XSetErrorHandler(on_x_error);
}

}  // namespace platform
