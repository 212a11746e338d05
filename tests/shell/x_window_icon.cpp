// Prints the icons an X window carries in its _NET_WM_ICON property, one
// line "WIDTHxHEIGHT OPAQUE" each, OPAQUE the number of its pixels that are
// not fully transparent. Usage: x_window_icon WINDOW-ID (decimal or 0x hex,
// as xdotool prints it); DISPLAY selects the server. Status 1 without icons.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: x_window_icon WINDOW-ID\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_window_icon: cannot open the display\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
    int icons = 0;
    // The property is a list of CARDINALs (longs on the client side): width,
    // height, then width * height ARGB pixels, for each icon in turn.
    if (XGetWindowProperty(display, window, property, 0, 1 << 24, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
        unsigned long at = 0;
        while (at + 2 <= count) {
            const unsigned long width = values[at], height = values[at + 1];
            at += 2;
            if (width == 0 || height == 0 || width * height > count - at) break;
            unsigned long opaque = 0;
            for (unsigned long i = 0; i < width * height; ++i)
                if ((values[at + i] >> 24) & 0xFF) ++opaque;
            std::printf("%lux%lu %lu\n", width, height, opaque);
            at += width * height;
            ++icons;
        }
    }
    if (data) XFree(data);
    XCloseDisplay(display);
    return icons > 0 ? 0 : 1;
}
