// SPDX-License-Identifier: MIT
// The one duty of a window manager that wine waits for, on a test's X server that has none: each
// top-level window's WM_STATE follows its mapping (NormalState once it is mapped, WithdrawnState
// once it is unmapped). Wine's X11 driver waits up to 2 s for that change whenever it shows or
// hides a window of its own, so without it every window psxpad.exe hides at exit costs 2 s. No
// window is moved, framed or focused: the screen stays as the tests measure it.
//   wm_state_keeper      prints "ready" once it watches the screen of DISPLAY; ends with it
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>

namespace
{

// ICCCM's states, as WM_STATE holds them.
constexpr long kWithdrawnState = 0;
constexpr long kNormalState = 1;

Atom g_wmState = None;

// A window may be gone by the time its state is written: that is no error here.
int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

// Override-redirect windows (menus, tooltips, and the windows wine leaves unmanaged) are no
// window manager's business, and wine does not wait for them.
bool isManaged(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && !attributes.override_redirect;
}

void setState(Display* display, Window window, long state)
{
    // WM_STATE is the state and the icon window, which these windows have none of.
    const long value[2] = {state, None};
    XChangeProperty(display, window, g_wmState, g_wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value), 2);
}

} // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("wm_state_keeper: cannot open the display named by DISPLAY\n", stderr);
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    g_wmState = XInternAtom(display, "WM_STATE", False);
    const Window root = DefaultRootWindow(display);
    // Notification only, unlike a window manager's redirection: any number of clients may ask.
    XSelectInput(display, root, SubstructureNotifyMask);

    Window rootReturn = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, children[i], &attributes) &&
                !attributes.override_redirect && attributes.map_state != IsUnmapped)
                setState(display, children[i], kNormalState);
        }
        XFree(children);
    }
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);

    for (;;) {
        XEvent event;
        // Returns no more once the server has gone: Xlib then ends the program.
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect)
            setState(display, event.xmap.window, kNormalState);
        else if (event.type == UnmapNotify && event.xunmap.event == root &&
                 isManaged(display, event.xunmap.window))
            setState(display, event.xunmap.window, kWithdrawnState);
        XFlush(display);
    }
}
