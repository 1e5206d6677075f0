// The program's StatusNotifier item against a stand-in tray on a private session bus: it
// registers with the watcher, answers the tray's questions (icon pixels, tooltip, the text beside
// the icon, its menu), passes on where the tray says it was clicked, and follows the watcher
// going away and coming back.
#include "PrivateBus.h"
#include "platform/ui/StatusNotifierItem.h"
#include "views/panel/MenuBarExtra.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMutex>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

// The tray's watcher. It answers from a thread of its own, as another process would: the item
// waits for its answers at the start.
class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registered() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_registered;
    }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service)
    {
        const QMutexLocker lock(&m_mutex);
        m_registered << service;
    }
    void RegisterStatusNotifierHost(const QString&) {}

Q_SIGNALS:
    void StatusNotifierHostRegistered();

private:
    mutable QMutex m_mutex;
    QStringList m_registered;
};

// Counts the item's signals, as a tray hears them.
class Ear : public QObject {
    Q_OBJECT
public:
    int newIcon = 0;
    QStringList labels;
public Q_SLOTS:
    void onNewIcon() { ++newIcon; }
    void onNewLabel(const QString& label, const QString&) { labels << label; }
};

QIcon solid(const QColor& color)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(color);
    return QIcon(pixmap);
}

} // namespace

class tst_StatusNotifierItem : public QObject {
    Q_OBJECT

    PrivateBus m_bus;
    QString m_address;
    QThread m_thread;
    Watcher* m_watcher = nullptr;

    QDBusConnection bus(const QString& name) { return QDBusConnection::connectToBus(m_address, name); }

    QVariant property(const QString& service, const QString& name)
    {
        QDBusMessage get =
            QDBusMessage::createMethodCall(service, StatusNotifierItem::itemPath(),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << name;
        const QDBusMessage reply = bus(QStringLiteral("tray")).call(get, QDBus::BlockWithGui, 3000);
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(arguments);
        return bus(QStringLiteral("tray")).call(message, QDBus::BlockWithGui, 3000);
    }

    bool ownWatcher()
    {
        QDBusConnection watcher = bus(QStringLiteral("watcher"));
        return watcher.registerService(kWatcher);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!PrivateBus::installed())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(m_bus.start());
        m_address = m_bus.address();
        QVERIFY(bus(QStringLiteral("tray")).isConnected());

        m_watcher = new Watcher;
        QDBusConnection watcher = bus(QStringLiteral("watcher"));
        QVERIFY(watcher.registerObject(QStringLiteral("/StatusNotifierWatcher"), m_watcher,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                           | QDBusConnection::ExportAllProperties));
        m_watcher->moveToThread(&m_thread);
        m_thread.start();
    }

    void cleanupTestCase()
    {
        bus(QStringLiteral("watcher")).unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        QMetaObject::invokeMethod(
            m_watcher, [this] { delete m_watcher; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        for (const char* name : {"tray", "watcher", "app", "lonely"})
            QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }

    // No watcher on the bus: no tray takes the item.
    void withoutAWatcherNoTrayHasIt()
    {
        QDBusConnection app = bus(QStringLiteral("lonely"));
        QVERIFY(!StatusNotifierItem::hostPresent(app));
        StatusNotifierItem item(app);
        item.show();
        QVERIFY(!item.isHosted());
    }

    void answersTheTray()
    {
        QVERIFY(ownWatcher());
        QDBusConnection app = bus(QStringLiteral("app"));
        QVERIFY(StatusNotifierItem::hostPresent(app));
        QMenu menu;
        QAction* open = menu.addAction(QStringLiteral("Open Dustlet"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("&Quit"));
        StatusNotifierItem item(app);
        item.setIcon(solid(QColor(255, 0, 0)));
        item.setLabel(QStringLiteral("85%"));
        item.setToolTip(QStringLiteral("Dustlet \u2014 85% used"));
        item.setMenu(&menu);
        item.show();
        QVERIFY(item.isHosted());
        QTRY_VERIFY(m_watcher->registered().contains(item.serviceName()));
        const QString service = item.serviceName();

        // The icon, in ARGB32 in network byte order: a red pixel reads ff ff 00 00.
        const QDBusArgument pixmaps = property(service, QStringLiteral("IconPixmap")).value<QDBusArgument>();
        int sizes = 0;
        bool found32 = false;
        pixmaps.beginArray();
        while (!pixmaps.atEnd()) {
            int width = 0;
            int height = 0;
            QByteArray bytes;
            pixmaps.beginStructure();
            pixmaps >> width >> height >> bytes;
            pixmaps.endStructure();
            ++sizes;
            QCOMPARE(bytes.size(), width * height * 4);
            if (width == 32) {
                found32 = true;
                QCOMPARE(bytes.left(4), QByteArray::fromHex("ffff0000"));
            }
        }
        pixmaps.endArray();
        QVERIFY(found32);
        QVERIFY(sizes >= 2);

        // The tooltip's title, the text beside the icon, the menu's place; not a menu itself.
        const QDBusArgument tip = property(service, QStringLiteral("ToolTip")).value<QDBusArgument>();
        QString iconName, title, description;
        tip.beginStructure();
        tip >> iconName;
        tip.beginArray();
        while (!tip.atEnd()) {
            int w = 0, h = 0;
            QByteArray b;
            tip.beginStructure();
            tip >> w >> h >> b;
            tip.endStructure();
        }
        tip.endArray();
        tip >> title >> description;
        tip.endStructure();
        QCOMPARE(title, QStringLiteral("Dustlet \u2014 85% used"));
        QCOMPARE(property(service, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("85%"));
        QCOMPARE(property(service, QStringLiteral("Menu")).value<QDBusObjectPath>().path(),
                 StatusNotifierItem::menuPath());
        QCOMPARE(property(service, QStringLiteral("ItemIsMenu")).toBool(), false);
        QCOMPARE(property(service, QStringLiteral("Status")).toString(), QStringLiteral("Active"));

        // Clicks, where the tray says they were; 0, 0 says nothing.
        QSignalSpy activated(&item, &StatusNotifierItem::activated);
        QSignalSpy context(&item, &StatusNotifierItem::contextMenuRequested);
        const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
        call(service, StatusNotifierItem::itemPath(), itemInterface, QStringLiteral("Activate"), {1475, 987});
        call(service, StatusNotifierItem::itemPath(), itemInterface, QStringLiteral("Activate"), {0, 0});
        call(service, StatusNotifierItem::itemPath(), itemInterface, QStringLiteral("ContextMenu"), {12, 30});
        QTRY_COMPARE(activated.count(), 2);
        QCOMPARE(activated.at(0).at(0).value<std::optional<QPoint>>(), std::optional<QPoint>(QPoint(1475, 987)));
        QCOMPARE(activated.at(1).at(0).value<std::optional<QPoint>>(), std::nullopt);
        QTRY_COMPARE(context.count(), 1);
        QCOMPARE(context.at(0).at(0).value<std::optional<QPoint>>(), std::optional<QPoint>(QPoint(12, 30)));

        // The menu as the tray lays it out: labels with the mnemonic as "_", a separator.
        const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");
        const QDBusMessage layout = call(service, StatusNotifierItem::menuPath(), menuInterface,
                                         QStringLiteral("GetLayout"), {0, -1, QStringList()});
        QCOMPARE(layout.type(), QDBusMessage::ReplyMessage);
        const QDBusArgument root = layout.arguments().value(1).value<QDBusArgument>();
        int rootId = -1;
        QVariantMap rootProperties;
        QStringList entries;
        QList<int> ids;
        root.beginStructure();
        root >> rootId >> rootProperties;
        root.beginArray();
        while (!root.atEnd()) {
            QDBusVariant child;
            root >> child;
            const QDBusArgument entry = child.variant().value<QDBusArgument>();
            int id = 0;
            QVariantMap properties;
            entry.beginStructure();
            entry >> id >> properties;
            entry.endStructure();
            ids << id;
            entries << (properties.value(QStringLiteral("type")).toString() == QLatin1String("separator")
                            ? QStringLiteral("-")
                            : properties.value(QStringLiteral("label")).toString());
        }
        root.endArray();
        root.endStructure();
        QCOMPARE(rootId, 0);
        QCOMPARE(entries, (QStringList{"Open Dustlet", "-", "_Quit"}));

        // Choosing an entry triggers its action.
        QSignalSpy triggered(open, &QAction::triggered);
        call(service, StatusNotifierItem::menuPath(), menuInterface, QStringLiteral("Event"),
             {ids.at(0), QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
        QTRY_COMPARE(triggered.count(), 1);

        // A new text beside the icon is announced; the same picture again is not a new icon.
        Ear ear;
        QDBusConnection tray = bus(QStringLiteral("tray"));
        QVERIFY(tray.connect(service, StatusNotifierItem::itemPath(), itemInterface, QStringLiteral("NewIcon"), &ear,
                             SLOT(onNewIcon())));
        QVERIFY(tray.connect(service, StatusNotifierItem::itemPath(), itemInterface, QStringLiteral("XAyatanaNewLabel"),
                             &ear, SLOT(onNewLabel(QString, QString))));
        item.setIcon(solid(QColor(255, 0, 0)));
        item.setLabel(QStringLiteral("84%"));
        QTRY_COMPARE(ear.labels, QStringList{"84%"});
        QCOMPARE(ear.newIcon, 0);
        item.setIcon(solid(QColor(0, 0, 255)));
        QTRY_COMPARE(ear.newIcon, 1);
        QCOMPARE(property(service, QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("84%"));

        // The watcher goes (a panel restarting): no tray has the item. It comes back: the item
        // registers again.
        QSignalSpy hosted(&item, &StatusNotifierItem::hostedChanged);
        const int registrations = int(m_watcher->registered().count(service));
        QVERIFY(bus(QStringLiteral("watcher")).unregisterService(kWatcher));
        QTRY_VERIFY(!item.isHosted());
        QCOMPARE(hosted.count(), 1);
        QVERIFY(ownWatcher());
        QTRY_VERIFY(item.isHosted());
        QCOMPARE(hosted.count(), 2);
        QTRY_COMPARE(int(m_watcher->registered().count(service)), registrations + 1);
    }

    // The program's tray item on such a tray: a click that tells its place shows the panel there,
    // and from then on the icon's place is known, so that the first-run hint can point at it.
    void aClickTellsWhereTheIconIs()
    {
        QVERIFY(bus(QStringLiteral("watcher")).interface()->isServiceRegistered(kWatcher) || ownWatcher());
        // The program's own connection is the session bus: this one.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        MenuBarExtra extra([] {
            auto* content = new QLabel(QStringLiteral("panel"));
            content->setFixedSize(300, 200);
            return content;
        });
        QVERIFY(extra.isTrayAvailable());
        extra.show(true);
        QVERIFY(!extra.trayPresence().hintPointsAtIcon()); // not before a click
        QString service;
        QTRY_VERIFY((service = m_watcher->registered()
                                   .filter(QStringLiteral("-%1-").arg(QCoreApplication::applicationPid()))
                                   .value(0))
                        .size()
                    > 0);

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QPoint click(screen.right() - 30, screen.top() + 12);
        call(service, StatusNotifierItem::itemPath(), QStringLiteral("org.kde.StatusNotifierItem"),
             QStringLiteral("Activate"), {click.x(), click.y()});
        QTRY_VERIFY(extra.isPanelVisible());
        QVERIFY(extra.isPanelAtIcon());
        const QRect bar = MenuBarExtra::barAt(click, screen, QGuiApplication::primaryScreen()->availableGeometry());
        QCOMPARE(extra.iconFrame(), std::optional<QRect>(bar));
        QVERIFY(extra.panel()->geometry().top() > bar.bottom());
        const TrayPresence presence = extra.trayPresence();
        QVERIFY(presence.hintPointsAtIcon());
        QCOMPARE(presence.iconFrame->center().x(), click.x());
        QCOMPARE(presence.text, TrayPresence::Text::whereTrayShowsText);
    }
};

QTEST_MAIN(tst_StatusNotifierItem)
#include "tst_StatusNotifierItem.moc"
