// wm_close.cpp: asks a window to close the way a window manager's close button does.
//
// Under a bare X server there is no window manager, and destroying the window (as
// `xdotool windowclose` does) is not what a player's close button sends. A window manager
// sends the client a WM_PROTOCOLS message carrying WM_DELETE_WINDOW, and only when the
// window has said it takes that protocol; otherwise it kills the client. This tool does the
// polite half and fails when the window did not declare the protocol.
//
// Usage: wm_close --name TITLE | --id WINDOW
// Exit status: 0 sent, 1 bad usage, 2 no display, 3 no such window, 4 protocol not declared.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSent = 0;
constexpr int kUsage = 1;
constexpr int kNoDisplay = 2;
constexpr int kNoWindow = 3;
constexpr int kNoProtocol = 4;

// Windows come and go while the tree is walked; a vanished one is simply skipped.
int ignore_x_errors(Display *, XErrorEvent *) {
    return 0;
}

bool has_name(Display *display, Window window, const std::string &name) {
    char *window_name = nullptr;
    if (XFetchName(display, window, &window_name) == 0 || window_name == nullptr) {
        return false;
    }
    const bool same = name == window_name;
    XFree(window_name);
    return same;
}

void collect_named(Display *display, Window window, const std::string &name,
                   std::vector<Window> &found) {
    if (has_name(display, window, name)) {
        found.push_back(window);
    }
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        collect_named(display, children[i], name, found);
    }
    if (children != nullptr) {
        XFree(children);
    }
}

bool takes_delete_window(Display *display, Window window, Atom delete_window) {
    Atom *protocols = nullptr;
    int count = 0;
    if (XGetWMProtocols(display, window, &protocols, &count) == 0) {
        return false;
    }
    bool found = false;
    for (int i = 0; i < count; ++i) {
        found = found || protocols[i] == delete_window;
    }
    XFree(protocols);
    return found;
}

void send_delete_window(Display *display, Window window, Atom wm_protocols, Atom delete_window) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = wm_protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(delete_window);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
}

int usage() {
    std::fprintf(stderr, "usage: wm_close --name TITLE | --id WINDOW\n");
    return kUsage;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        return usage();
    }
    const std::string option = argv[1];
    if (option != "--name" && option != "--id") {
        return usage();
    }

    Display *display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wm_close: cannot open display %s\n", XDisplayName(nullptr));
        return kNoDisplay;
    }
    XSetErrorHandler(ignore_x_errors);

    std::vector<Window> targets;
    if (option == "--id") {
        char *end = nullptr;
        const unsigned long id = std::strtoul(argv[2], &end, 0);
        if (end == argv[2] || *end != '\0') {
            XCloseDisplay(display);
            return usage();
        }
        targets.push_back(static_cast<Window>(id));
    } else {
        collect_named(display, DefaultRootWindow(display), argv[2], targets);
    }
    if (targets.empty()) {
        std::fprintf(stderr, "wm_close: no window named \"%s\"\n", argv[2]);
        XCloseDisplay(display);
        return kNoWindow;
    }

    const Atom wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int status = kSent;
    for (const Window window : targets) {
        if (!takes_delete_window(display, window, delete_window)) {
            std::fprintf(stderr, "wm_close: window 0x%lx does not take WM_DELETE_WINDOW\n",
                         static_cast<unsigned long>(window));
            status = kNoProtocol;
            continue;
        }
        send_delete_window(display, window, wm_protocols, delete_window);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
