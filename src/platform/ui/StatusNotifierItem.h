#pragma once
#include <QDBusConnection>
#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QDBusServiceWatcher;
class QMenu;
struct StatusNotifierPixmap;

// The program's item on trays that host StatusNotifier items (KDE Plasma, xfce4-panel, waybar,
// the GNOME indicator extension): the org.kde.StatusNotifierItem interface with its menu over
// com.canonical.dbusmenu, registered with the session's org.kde.StatusNotifierWatcher, again
// whenever a watcher comes (back). Unlike the toolkit's own item it passes on where the tray says
// it was clicked, and offers a text beside the icon to the trays that show one.
class StatusNotifierItem : public QObject {
    Q_OBJECT
public:
    static QString watcherService() { return QStringLiteral("org.kde.StatusNotifierWatcher"); }
    static QString itemPath() { return QStringLiteral("/StatusNotifierItem"); }
    static QString menuPath() { return QStringLiteral("/MenuBar"); }

    explicit StatusNotifierItem(const QDBusConnection& bus, QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // Whether a watcher with a host that shows items is on `bus` now.
    static bool hostPresent(const QDBusConnection& bus);

    void setIcon(const QIcon& icon);
    // The text beside the icon, where the tray shows one; empty for none.
    void setLabel(const QString& label);
    void setToolTip(const QString& toolTip);
    // The menu a tray shows for the item (its actions, one level). Not owned.
    void setMenu(QMenu* menu);

    // Puts the item on the bus and registers it with the watcher, if there is one now; from then
    // on it follows watchers and hosts coming and going.
    void show();
    // A watcher with a host has taken the item.
    bool isHosted() const { return m_hosted; }
    QString serviceName() const { return m_service; }

Q_SIGNALS:
    // A click on the item, and where the tray says it was (none where it says 0, 0).
    void activated(std::optional<QPoint> at);
    // A tray that shows no menu of its own asks for the item's menu there.
    void contextMenuRequested(std::optional<QPoint> at);
    void hostedChanged(bool hosted);

private Q_SLOTS:
    void hostsChanged();

private:
    friend class StatusNotifierObject;
    friend class DBusMenuObject;

    void lookForWatcher(bool wait);
    void setHosted(bool hosted);
    void emitItemSignal(const QString& name, const QVariantList& arguments = {});

    QDBusConnection m_bus;
    QString m_service;
    QIcon m_icon;
    QList<StatusNotifierPixmap> m_pixmaps; // the icon, as trays take it
    QString m_label;
    QString m_toolTip;
    QPointer<QMenu> m_menu;
    std::unique_ptr<class StatusNotifierObject> m_item;
    std::unique_ptr<class DBusMenuObject> m_menuObject;
    QDBusServiceWatcher* m_watcher = nullptr;
    QString m_registeredWith; // the watcher's unique name the item registered with
    bool m_shown = false;
    bool m_hosted = false;
};
