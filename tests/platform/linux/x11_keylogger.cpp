// A tiny X11 program for the input tests: one window over the whole screen that takes the
// keyboard focus and prints what it receives, one line per event, on standard output:
//   ready                 the window is mapped and focused
//   down KEYSYM / up KEYSYM   a key went down or up (the keysym as the program reads it)
//   text TEXT             the characters a key press typed (UTF-8; "\" and line breaks escaped)
//   button N              a mouse button went down (4 and 5 are the wheel)
// Characters are read through an input context, as ordinary programs read them.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <cstdio>
#include <string>

namespace {

std::string escaped(const char* text, int length) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        if (text[i] == '\\')
            out += "\\\\";
        else if (text[i] == '\n')
            out += "\\n";
        else
            out += text[i];
    }
    return out;
}

const char* name_of(KeySym sym) {
    const char* name = XKeysymToString(sym);
    return name ? name : "NoSymbol";
}

void wait_for_map(Display* d, Window w) {
    XEvent e;
    do XWindowEvent(d, w, StructureNotifyMask, &e);
    while (e.type != MapNotify);
}

}  // namespace

int main() {
    std::setlocale(LC_ALL, "C.UTF-8");
    XSetLocaleModifiers("@im=none");
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const int screen = DefaultScreen(d);
    Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, DisplayWidth(d, screen),
                                   DisplayHeight(d, screen), 0, BlackPixel(d, screen),
                                   WhitePixel(d, screen));
    XStoreName(d, w, "keylogger");
    XSelectInput(d, w, KeyPressMask | KeyReleaseMask | ButtonPressMask | StructureNotifyMask);
    XMapWindow(d, w);
    wait_for_map(d, w);
    XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
    XIM im = XOpenIM(d, nullptr, nullptr, nullptr);
    XIC ic = im ? XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                            w, XNFocusWindow, w, nullptr)
                : nullptr;
    if (!ic) return 2;
    XSync(d, False);
    std::printf("ready\n");
    std::fflush(stdout);

    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (XFilterEvent(&e, None)) continue;
        char text[64];
        KeySym sym = NoSymbol;
        switch (e.type) {
            case MappingNotify:
                XRefreshKeyboardMapping(&e.xmapping);
                break;
            case KeyPress: {
                Status status;
                const int n = Xutf8LookupString(ic, &e.xkey, text, sizeof text - 1, &sym, &status);
                std::printf("down %s\n", name_of(sym));
                const bool printable =
                    n > 0 && static_cast<unsigned char>(text[0]) >= 0x20 && text[0] != 0x7f;
                if (printable || (n == 1 && text[0] == '\r'))
                    std::printf(
                        "text %s\n",
                        escaped(text[0] == '\r' ? "\n" : text, text[0] == '\r' ? 1 : n).c_str());
                break;
            }
            case KeyRelease:
                XLookupString(&e.xkey, text, sizeof text, &sym, nullptr);
                std::printf("up %s\n", name_of(sym));
                break;
            case ButtonPress:
                std::printf("button %u\n", e.xbutton.button);
                break;
        }
        std::fflush(stdout);
    }
}
