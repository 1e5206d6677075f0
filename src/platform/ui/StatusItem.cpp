#include "platform/ui/StatusItem.h"

#include "platform/ui/StatusNotifierItem.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/X11.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDateTime>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTimer>

#ifdef Q_OS_MACOS
#include "platform/macos/StatusItemMac.h"
struct StatusItem::Mac : StatusItemMac {
    using StatusItemMac::StatusItemMac;
};
#endif

namespace {
// How often an X11 tray is looked for, or checked to be still there: a tray that goes (a panel
// restarting, or crashing) leaves the program without an icon until it is noticed.
constexpr int kX11TrayPollMs = 2500;

std::optional<bool> x11TrayPresent() { return X11::screenSelectionOwned("_NET_SYSTEM_TRAY_S"); }
} // namespace

StatusItem::StatusItem(QObject* parent) : QObject(parent)
{
#ifdef Q_OS_MACOS
    m_mac = std::make_unique<Mac>([this] { Q_EMIT clicked(); },
                                  [this] {
        if (m_menu)
            m_menu->popup(QCursor::pos());
    });
#else
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const bool notifierHost = StatusNotifierItem::hostPresent(bus);
    m_x11Tray = x11TrayPresent().value_or(false);
    m_hosted = notifierHost || m_x11Tray;

    m_notifier = new StatusNotifierItem(bus, this);
    connect(m_notifier, &StatusNotifierItem::hostedChanged, this, &StatusItem::arrange);
    connect(m_notifier, &StatusNotifierItem::activated, this, [this](std::optional<QPoint> at) {
        clickedAt(at);
        Q_EMIT clicked();
    });
    connect(m_notifier, &StatusNotifierItem::contextMenuRequested, this, [this](std::optional<QPoint> at) {
        clickedAt(at);
        if (m_menu)
            m_menu->popup(m_lastClick.value_or(QCursor::pos()));
    });
    // The toolkit's own item only where no StatusNotifier tray is: the toolkit decides once
    // whether its item goes there, and would put up a second one.
    if (!notifierHost)
        ensureTray();
#endif
}

StatusItem::~StatusItem() = default;

#ifndef Q_OS_MACOS
void StatusItem::ensureTray()
{
    if (m_tray)
        return;
    m_tray = new QSystemTrayIcon(this);
    m_tray->setContextMenu(m_menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (reason == QSystemTrayIcon::Trigger) {
            m_lastTrigger = now;
            clickedAt(std::nullopt);
            Q_EMIT clicked();
        } else if (reason == QSystemTrayIcon::DoubleClick) {
            // Trays that report the first click of a double click have toggled already; one
            // that reports only the double click gets its one click here.
            const qint64 window = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 250;
            if (m_lastTrigger < 0 || now - m_lastTrigger > window) {
                clickedAt(std::nullopt);
                Q_EMIT clicked();
            }
            m_lastTrigger = -1;
        }
    });
    apply();
}

void StatusItem::clickedAt(std::optional<QPoint> native)
{
    // Only where windows go where the program puts them is the place of any use.
    if (!WindowSystem::current().placesWindows) {
        m_lastClick.reset();
        return;
    }
    if (native)
        m_lastClick = X11::fromNativePixels(*native);
    else if (QGuiApplication::platformName() == QLatin1String("xcb"))
        m_lastClick = QCursor::pos(); // the pointer is on the icon just clicked
}

void StatusItem::arrange()
{
    const bool notifier = m_notifier->isHosted();
    if (m_x11Poll) {
        // An X11 tray matters only while no StatusNotifier tray has the item: looked at again as
        // soon as that one goes, then every few seconds.
        if (notifier) {
            m_x11Poll->stop();
        } else if (!m_x11Poll->isActive()) {
            m_x11Tray = x11TrayPresent().value_or(false);
            m_x11Poll->start();
        }
    }
    if (notifier) {
        if (m_tray)
            m_tray->hide();
    } else if (m_shown && WindowSystem::current().noticesLaterTray) {
        // Also while there is no X11 tray: the toolkit docks the item when one comes up.
        ensureTray();
        if (m_tray)
            m_tray->show();
    }
    const bool hosted = notifier || m_x11Tray;
    if (hosted == m_hosted)
        return;
    m_hosted = hosted;
    Q_EMIT hostedChanged(hosted);
}
#endif

bool StatusItem::usesTemplateImage()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

bool StatusItem::isHosted() const
{
#ifdef Q_OS_MACOS
    return true;
#else
    return m_hosted;
#endif
}

TrayPresence::Text StatusItem::textShown() const
{
#ifdef Q_OS_MACOS
    return TrayPresence::Text::besideIcon;
#else
    return m_notifier->isHosted() ? TrayPresence::Text::whereTrayShowsText : TrayPresence::Text::toolTipOnly;
#endif
}

void StatusItem::setIcon(const QIcon& icon)
{
    m_icon = icon;
#ifdef Q_OS_MACOS
    apply();
#else
    if (m_tray)
        m_tray->setIcon(m_icon);
    m_notifier->setIcon(m_icon);
#endif
}

void StatusItem::setText(const std::optional<QString>& text)
{
    m_text = text;
#ifdef Q_OS_MACOS
    apply();
#else
    m_notifier->setLabel(m_text.value_or(QString()));
#endif
}

void StatusItem::setToolTip(const QString& toolTip)
{
    m_toolTip = toolTip;
#ifdef Q_OS_MACOS
    apply();
#else
    if (m_tray)
        m_tray->setToolTip(this->toolTip());
    m_notifier->setToolTip(this->toolTip());
#endif
}

QString StatusItem::toolTip() const { return m_toolTip.isEmpty() ? QCoreApplication::applicationName() : m_toolTip; }

void StatusItem::setContextMenu(QMenu* menu)
{
    m_menu = menu;
#ifndef Q_OS_MACOS
    if (m_tray)
        m_tray->setContextMenu(menu);
    m_notifier->setMenu(menu);
#endif
}

void StatusItem::show()
{
    m_shown = true;
#ifdef Q_OS_MACOS
    m_mac->show();
#else
    m_notifier->show();
    if (WindowSystem::current().noticesLaterTray) {
        // X11: a tray there may come and go; the toolkit docks into a new one by itself.
        m_x11Poll = new QTimer(this);
        m_x11Poll->setInterval(kX11TrayPollMs);
        connect(m_x11Poll, &QTimer::timeout, this, [this] {
            const bool present = x11TrayPresent().value_or(false);
            if (present == m_x11Tray)
                return;
            m_x11Tray = present;
            arrange();
        });
    }
    // From now on what the item itself finds, whatever was found before it was put up.
    arrange();
#endif
    apply();
}

bool StatusItem::isVisible() const
{
#ifdef Q_OS_MACOS
    return m_shown;
#else
    return (m_tray && m_tray->isVisible()) || m_notifier->isHosted();
#endif
}

std::optional<QRect> StatusItem::frame() const
{
#ifdef Q_OS_MACOS
    return m_mac->frame();
#else
    if (!m_tray || m_notifier->isHosted())
        return std::nullopt;
    const QRect g = m_tray->geometry();
    if (!m_tray->isVisible() || !g.isValid() || g.isEmpty())
        return std::nullopt;
    return g;
#endif
}

void StatusItem::apply()
{
#ifdef Q_OS_MACOS
    m_mac->update(m_icon, m_text.value_or(QString()), toolTip());
#else
    if (m_tray) {
        m_tray->setIcon(m_icon);
        m_tray->setToolTip(toolTip());
    }
    m_notifier->setIcon(m_icon);
    m_notifier->setLabel(m_text.value_or(QString()));
    m_notifier->setToolTip(toolTip());
#endif
}
