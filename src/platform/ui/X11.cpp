#include "platform/ui/X11.h"

#include <QGuiApplication>
#include <QHash>
#include <QScreen>

#if DUSTLET_HAS_XCB
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>
#endif

#include <cmath>

namespace X11 {

std::optional<bool> screenSelectionOwned(const QByteArray& name)
{
#if DUSTLET_HAS_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    // The screen the display's name picks (":0.1" is screen 1), as the toolkit takes it.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype dot = display.lastIndexOf('.');
    const qsizetype colon = display.lastIndexOf(':');
    const int screen = dot > colon ? display.mid(dot + 1).toInt() : 0;
    const QByteArray full = name + QByteArray::number(screen);
    // Asked again every few seconds for the tray: the atom is learnt once.
    static QHash<QByteArray, xcb_atom_t> atoms;
    auto known = atoms.constFind(full);
    if (known == atoms.constEnd()) {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(full.size()), full.constData()), nullptr);
        if (!atom)
            return false;
        known = atoms.insert(full, atom->atom);
        std::free(atom);
    }
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, *known), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return owned;
#else
    Q_UNUSED(name);
    return std::nullopt;
#endif
}

QPoint fromNativePixels(const QPoint& native)
{
    // A screen's logical top-left is its native one; its size is divided by its pixel ratio.
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect logical = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        const QRect nativeRect(logical.topLeft(), (QSizeF(logical.size()) * ratio).toSize());
        if (!nativeRect.contains(native))
            continue;
        const QPointF offset = QPointF(native - logical.topLeft()) / ratio;
        return logical.topLeft() + QPoint(int(std::floor(offset.x())), int(std::floor(offset.y())));
    }
    return native;
}

} // namespace X11
