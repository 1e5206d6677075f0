#pragma once
#include <QByteArray>
#include <QPoint>

#include <optional>

// The few things the program asks of an X11 display itself, beside what the toolkit does.
namespace X11 {

// Whether the selection `name` of the default screen ("_NET_SYSTEM_TRAY_S", "_NET_WM_CM_S",
// completed with the screen's number) has an owner; none where the program does not run on X11.
std::optional<bool> screenSelectionOwned(const QByteArray& name);

// A point in the display's own pixels (what other programs on the display pass, such as a tray
// telling where it was clicked) as the program's coordinates, which a scale factor may differ from.
QPoint fromNativePixels(const QPoint& native);

} // namespace X11
