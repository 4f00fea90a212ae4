#include "XErrorHandler.h"

// Kept apart from every framework header: Xlib's macros clash with its names.
#include <X11/Xlib.h>

void ignoreXErrors()
{
    XSetErrorHandler ([] (Display*, XErrorEvent*)
                      { return 0; });
}
