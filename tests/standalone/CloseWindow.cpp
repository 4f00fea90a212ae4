// Asks a top-level X11 window, found by its title, to close, the way a
// window manager's close button does (WM_DELETE_WINDOW), so that the program
// takes its ordinary way out. A request that comes while the program is still
// starting up can go unheard, so it is repeated until the window has gone.
// Exits 0 once the window has gone, 1 when it did not appear or did not go
// within the given seconds.
//
// Start it before the program: JUCE only looks the protocol atoms up and
// never creates them, and on a bare X server without a window manager they
// exist only once a client like this one has made them.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
bool hasTitle (Display* display, Window window, const std::string& title)
{
    // JUCE writes the title as UTF8_STRING, which XFetchName does not read.
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* name = nullptr;

    if (XGetWindowProperty (display, window, XA_WM_NAME, 0, 1024, False, AnyPropertyType,
                            &type, &format, &count, &remaining, &name)
            != Success
        || name == nullptr)
        return false;

    const auto matches = format == 8 && title == std::string (reinterpret_cast<const char*> (name), count);
    XFree (name);
    return matches;
}

Window findWindow (Display* display, Window parent, const std::string& title)
{
    if (hasTitle (display, parent, title))
        return parent;

    Window root = 0, ancestor = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, parent, &root, &ancestor, &children, &count) == 0)
        return 0;

    Window found = 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = findWindow (display, children[i], title);

    if (children != nullptr)
        XFree (children);

    return found;
}

// A window can vanish between listing and inspecting it; that is no failure.
int ignoreErrors (Display*, XErrorEvent*)
{
    return 0;
}

void requestClose (Display* display, Window window, Atom protocols, Atom deleteWindow)
{
    XEvent event;
    std::memset (&event, 0, sizeof (event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) deleteWindow;
    event.xclient.data.l[1] = CurrentTime;

    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s window-title [seconds]\n", argv[0]);
        return 2;
    }

    const std::string title = argv[1];
    const auto seconds = argc > 2 ? std::atoi (argv[2]) : 20;

    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }

    XSetErrorHandler (ignoreErrors);

    const auto protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const auto deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
    XFlush (display);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (seconds);
    const auto root = DefaultRootWindow (display);
    auto everSeen = false;

    while (std::chrono::steady_clock::now() < deadline)
    {
        const auto window = findWindow (display, root, title);

        if (window == 0 && everSeen)
        {
            XCloseDisplay (display);
            return 0;
        }

        if (window != 0)
        {
            everSeen = true;
            requestClose (display, window, protocols, deleteWindow);
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (everSeen ? 500 : 200));
    }

    std::fprintf (stderr, everSeen ? "the window titled \"%s\" did not close\n" : "no window titled \"%s\"\n", title.c_str());
    XCloseDisplay (display);
    return 1;
}
