#pragma once
#include <QRect>

#include <optional>

// Where the program lives on this desktop: as an icon in a tray (the menu bar on macOS), or, on a
// desktop without a tray, in its own window (the panel, shown as a normal window). This is the one
// place that decides what follows from that: whether texts that say where to find the program
// name the tray or the window, whether the first-run hint has an icon to point at, and where the
// figure chosen for the icon shows.
struct TrayPresence {
    // Where the text chosen to go beside the icon shows.
    enum class Text {
        besideIcon, // beside the icon (the menu bar)
        whereTrayShowsText, // beside the icon on trays that show a text, else in its tooltip
        toolTipOnly, // in the icon's tooltip: the tray shows no text
    };

    bool tray = false; // a tray shows the program's icon
    std::optional<QRect> iconFrame; // where the icon is, as near as the desktop tells it
    Text text = Text::toolTipOnly;

    // The program is found in its own window, not in a tray.
    bool livesInWindow() const { return !tray; }
    // The first-run hint has an icon to point at: one whose place the desktop tells (Wayland,
    // for one, tells no program where its icon is).
    bool hintPointsAtIcon() const { return tray && iconFrame.has_value(); }
};
