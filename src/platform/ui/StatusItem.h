#pragma once
#include "platform/ui/TrayPresence.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class QTimer;
class StatusNotifierItem;

// The program's item in the menu bar (macOS) or system tray (elsewhere): an icon, a short text,
// a tooltip, a click and a context menu. Off macOS it goes to a StatusNotifier tray where the
// session has one (most current trays), else to an X11 tray (the embedding protocol, through the
// toolkit); it follows trays that come and go, and says so.
class StatusItem : public QObject {
    Q_OBJECT
public:
    explicit StatusItem(QObject* parent = nullptr);
    ~StatusItem() override;

    // Whether a tray shows the item now.
    bool isHosted() const;
    // Where the text beside the icon shows on the tray that has the item.
    TrayPresence::Text textShown() const;
    // Whether the item's image is a template that the system colours for its bar (macOS), rather
    // than one drawn to read on any bar.
    static bool usesTemplateImage();

    void setIcon(const QIcon& icon);
    QIcon icon() const { return m_icon; }
    // The text beside the icon; none shows the icon alone.
    void setText(const std::optional<QString>& text);
    std::optional<QString> text() const { return m_text; }
    // What hovering the item shows; the program's name until one is set.
    void setToolTip(const QString& toolTip);
    QString toolTip() const;
    // The menu of a right click (and of trays that offer only a menu). Not owned.
    void setContextMenu(QMenu* menu);
    QMenu* contextMenu() const { return m_menu; }

    // Puts the item up: on the tray there is, and on any that comes later.
    void show();
    bool isVisible() const;

    // The item's frame on screen, when the desktop tells it.
    std::optional<QRect> frame() const;
    // Where the item was last clicked, as the tray told it (or, on X11 where it told none, where
    // the pointer was), in the program's coordinates; none before a click, or where that can't be
    // known.
    std::optional<QPoint> lastClick() const { return m_lastClick; }

Q_SIGNALS:
    // One click on the item. A double click counts once: its first click has already come.
    void clicked();
    // A tray came, or the one that had the item went.
    void hostedChanged(bool hosted);

private:
    void apply();
    void arrange();
    void clickedAt(std::optional<QPoint> native);
    void ensureTray();

    QIcon m_icon;
    std::optional<QString> m_text;
    QString m_toolTip;
    QMenu* m_menu = nullptr;
    bool m_shown = false;
    std::optional<QPoint> m_lastClick;
#ifdef Q_OS_MACOS
    struct Mac;
    std::unique_ptr<Mac> m_mac;
#else
    QSystemTrayIcon* m_tray = nullptr;
    StatusNotifierItem* m_notifier = nullptr;
    QTimer* m_x11Poll = nullptr; // an X11 tray coming and going
    bool m_x11Tray = false;
    bool m_hosted = false;
    qint64 m_lastTrigger = -1; // ms since the epoch of the last single click
#endif
};
