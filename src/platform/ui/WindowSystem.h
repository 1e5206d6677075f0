#pragma once
#include <QString>

#include <optional>

// What the windowing system lets the program do with its own windows. Data by platform, so that
// views ask for a capability rather than a platform's name.
struct WindowSystem {
    // A window goes where the program puts it (X11, macOS). On Wayland the desktop places every
    // window, and a move is ignored.
    bool placesWindows = true;
    // Full screen covers the screen the window is on, panels included (X11, Wayland), rather
    // than moving the window to a space of its own (macOS).
    bool fullScreenInPlace = false;
    // A tray that comes up after the start is noticed: the item can be shown before there is one
    // (the X11 tray's embedding protocol). Elsewhere it is shown only where a tray is found.
    bool noticesLaterTray = false;
    // A window may hold the pointer and the keyboard, as a menu does, so as to hear of a click
    // outside it (X11). Elsewhere the desktop keeps them.
    bool holdsInput = false;

    // The capabilities of the toolkit's platform `name` ("xcb", "wayland", "offscreen", …).
    static WindowSystem forPlatform(const QString& name);
    // The running application's (tests may set one in its place).
    static WindowSystem current();
    static void setCurrentForTesting(std::optional<WindowSystem> system);

    friend bool operator==(const WindowSystem&, const WindowSystem&) = default;
};
