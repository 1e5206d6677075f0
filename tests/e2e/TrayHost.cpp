// tray_host: a stand-in for a desktop's StatusNotifier tray on the session bus, for the end-to-end
// scripts, and the user's clicks on what the program puts there or in its windows.
//   tray_host watch                 registers org.kde.StatusNotifierWatcher with a host, and prints
//                                   "registered SERVICE" for each item that registers
//   tray_host activate SERVICE [X Y]  a click on the item (Activate at X,Y; 0,0 when not given, as
//                                   trays that don't tell the place say)
//   tray_host property SERVICE NAME prints the item's property NAME
//   tray_host menu SERVICE LABEL    chooses the entry LABEL of the item's menu
//   tray_host press APP_NAME LABEL  presses the button LABEL in a window of the program APP_NAME
//                                   through the accessibility bus, as assistive software does
//   tray_host find APP_NAME LABEL   succeeds when a window of APP_NAME named LABEL is in the
//                                   accessibility tree, and prints its buttons' names
//   tray_host walk APP_NAME SECONDS reads the whole accessibility tree of APP_NAME over and over
//                                   for SECONDS, as a screen reader's review does, and prints how
//                                   many objects it read
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace {

class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
public:
    QStringList items() const { return m_items; }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        // An item names its service, or only its object path on the caller's connection.
        const QString name = service.startsWith(QLatin1Char('/')) ? message.service() : service;
        m_items.append(name);
        std::printf("registered %s\n", qPrintable(name));
        std::fflush(stdout);
        Q_EMIT StatusNotifierItemRegistered(name);
    }
    void RegisterStatusNotifierHost(const QString&) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};

int fail(const QString& why)
{
    std::fprintf(stderr, "tray_host: %s\n", qPrintable(why));
    return 1;
}

// The id of the menu entry labelled `label` in a layout (id, properties, children).
int findEntry(const QDBusArgument& layout, const QString& label)
{
    int id = 0;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    int found = -1;
    QString text = properties.value(QStringLiteral("label")).toString();
    text.remove(QLatin1Char('&'));
    if (text == label)
        found = id;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const int inChild = findEntry(child.variant().value<QDBusArgument>(), label);
        if (found < 0)
            found = inChild;
    }
    layout.endArray();
    layout.endStructure();
    return found;
}

// An accessible object: the bus name of its application and its path.
struct Accessible {
    QString service;
    QDBusObjectPath path;
};
QDBusArgument& operator<<(QDBusArgument& a, const Accessible& o)
{
    a.beginStructure();
    a << o.service << o.path;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, Accessible& o)
{
    a.beginStructure();
    a >> o.service >> o.path;
    a.endStructure();
    return a;
}

QVariant accessibleProperty(QDBusConnection& bus, const Accessible& o, const char* name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        o.service, o.path.path(), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("org.a11y.atspi.Accessible") << QString::fromLatin1(name);
    const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, 2000);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

QList<Accessible> children(QDBusConnection& bus, const Accessible& o)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        o.service, o.path.path(), QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
    const QDBusReply<QList<Accessible>> reply = bus.call(call, QDBus::Block, 2000);
    return reply.isValid() ? reply.value() : QList<Accessible>();
}

// The first object named `label` under `o` that offers an action.
std::optional<Accessible> findButton(QDBusConnection& bus, const Accessible& o, const QString& label, int depth)
{
    if (depth > 40)
        return std::nullopt;
    if (accessibleProperty(bus, o, "Name").toString() == label) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            o.service, o.path.path(), QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetInterfaces"));
        const QDBusReply<QStringList> interfaces = bus.call(call, QDBus::Block, 2000);
        if (interfaces.isValid() && interfaces.value().contains(QStringLiteral("org.a11y.atspi.Action")))
            return o;
    }
    for (const Accessible& child : children(bus, o))
        if (std::optional<Accessible> found = findButton(bus, child, label, depth + 1))
            return found;
    return std::nullopt;
}

std::optional<QDBusConnection> accessibilityBus()
{
    QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                            QStringLiteral("org.a11y.Bus"));
    const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
    if (!address.isValid()) {
        fail(QStringLiteral("no accessibility bus: ") + address.error().message());
        return std::nullopt;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("a11y"));
    if (!bus.isConnected()) {
        fail(QStringLiteral("can't reach the accessibility bus"));
        return std::nullopt;
    }
    return bus;
}

// The registered applications named `appName`.
QList<Accessible> applications(QDBusConnection& bus, const QString& appName)
{
    const Accessible desktop{QStringLiteral("org.a11y.atspi.Registry"),
                             QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    QList<Accessible> out;
    for (const Accessible& app : children(bus, desktop))
        if (accessibleProperty(bus, app, "Name").toString() == appName)
            out.append(app);
    return out;
}

int press(const QString& appName, const QString& label)
{
    std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus)
        return 1;
    for (const Accessible& app : applications(*bus, appName)) {
        if (const std::optional<Accessible> button = findButton(*bus, app, label, 0)) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(button->service, button->path.path(),
                                               QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"));
            call << 0;
            const QDBusMessage reply = bus->call(call, QDBus::Block, 2000);
            return reply.type() == QDBusMessage::ErrorMessage ? fail(reply.errorMessage()) : 0;
        }
    }
    return fail(QStringLiteral("no button \"%1\" in %2").arg(label, appName));
}

// The names of the objects with an action (buttons, check boxes) under `o`.
void actionNames(QDBusConnection& bus, const Accessible& o, QStringList& names, int depth)
{
    if (depth > 40)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        o.service, o.path.path(), QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetInterfaces"));
    const QDBusReply<QStringList> interfaces = bus.call(call, QDBus::Block, 2000);
    if (interfaces.isValid() && interfaces.value().contains(QStringLiteral("org.a11y.atspi.Action")))
        names.append(accessibleProperty(bus, o, "Name").toString());
    for (const Accessible& child : children(bus, o))
        actionNames(bus, child, names, depth + 1);
}

int find(const QString& appName, const QString& label)
{
    std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus)
        return 1;
    for (const Accessible& app : applications(*bus, appName)) {
        for (const Accessible& window : children(*bus, app)) {
            if (accessibleProperty(*bus, window, "Name").toString() != label)
                continue;
            QStringList names;
            actionNames(*bus, window, names, 0);
            std::printf("%s\n", qPrintable(names.join(QLatin1Char('\n'))));
            return 0;
        }
    }
    return fail(QStringLiteral("no window \"%1\" of %2 in the accessibility tree").arg(label, appName));
}

// Reads `o` as a screen reader reviewing it does: its name, role, state, place, text and
// relations, then its children.
int readTree(QDBusConnection& bus, const Accessible& o, int depth)
{
    if (depth > 60)
        return 0;
    const QString object = QStringLiteral("org.a11y.atspi.Accessible");
    accessibleProperty(bus, o, "Name");
    accessibleProperty(bus, o, "Description");
    for (const char* method : {"GetRole", "GetState", "GetRelationSet", "GetIndexInParent", "GetAttributes"})
        bus.call(QDBusMessage::createMethodCall(o.service, o.path.path(), object, QString::fromLatin1(method)),
                 QDBus::Block, 2000);
    QDBusMessage extents = QDBusMessage::createMethodCall(
        o.service, o.path.path(), QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"));
    extents << uint(0);
    bus.call(extents, QDBus::Block, 2000);
    QDBusMessage text = QDBusMessage::createMethodCall(o.service, o.path.path(), QStringLiteral("org.a11y.atspi.Text"),
                                                       QStringLiteral("GetText"));
    text << 0 << -1;
    bus.call(text, QDBus::Block, 2000);
    int read = 1;
    for (const Accessible& child : children(bus, o))
        read += readTree(bus, child, depth + 1);
    return read;
}

int walk(const QString& appName, double seconds)
{
    std::optional<QDBusConnection> bus = accessibilityBus();
    if (!bus)
        return 1;
    QElapsedTimer clock;
    clock.start();
    qint64 read = 0;
    while (clock.elapsed() < qint64(seconds * 1000))
        for (const Accessible& app : applications(*bus, appName))
            read += readTree(*bus, app, 0);
    std::printf("read %lld objects\n", read);
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(Accessible)

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qDBusRegisterMetaType<Accessible>();
    qDBusRegisterMetaType<QList<Accessible>>();
    const QStringList args = app.arguments().mid(1);
    QDBusConnection session = QDBusConnection::sessionBus();
    if (!session.isConnected())
        return fail(QStringLiteral("no session bus"));
    const QString command = args.value(0);
    if (command == QLatin1String("watch") && args.size() == 1) {
        Watcher watcher;
        if (!session.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                                        | QDBusConnection::ExportAllProperties))
            return fail(QStringLiteral("can't export the watcher"));
        if (!session.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")))
            return fail(QStringLiteral("can't own org.kde.StatusNotifierWatcher"));
        std::printf("watching\n");
        std::fflush(stdout);
        return app.exec();
    }
    if (command == QLatin1String("activate") && (args.size() == 2 || args.size() == 4)) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(args[1], QStringLiteral("/StatusNotifierItem"),
                                           QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"));
        call << args.value(2, QStringLiteral("0")).toInt() << args.value(3, QStringLiteral("0")).toInt();
        const QDBusMessage reply = session.call(call, QDBus::Block, 3000);
        return reply.type() == QDBusMessage::ErrorMessage ? fail(reply.errorMessage()) : 0;
    }
    if (command == QLatin1String("property") && args.size() == 3) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(args[1], QStringLiteral("/StatusNotifierItem"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QStringLiteral("org.kde.StatusNotifierItem") << args[2];
        const QDBusMessage reply = session.call(call, QDBus::Block, 3000);
        if (reply.type() == QDBusMessage::ErrorMessage)
            return fail(reply.errorMessage());
        std::printf("%s\n", qPrintable(reply.arguments().value(0).value<QDBusVariant>().variant().toString()));
        return 0;
    }
    if (command == QLatin1String("menu") && args.size() == 3) {
        QDBusMessage layoutCall = QDBusMessage::createMethodCall(
            args[1], QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"));
        layoutCall << 0 << -1 << QStringList();
        const QDBusMessage layout = session.call(layoutCall, QDBus::Block, 3000);
        if (layout.type() == QDBusMessage::ErrorMessage || layout.arguments().size() < 2)
            return fail(QStringLiteral("no menu: ") + layout.errorMessage());
        const int id = findEntry(layout.arguments().at(1).value<QDBusArgument>(), args[2]);
        if (id < 0)
            return fail(QStringLiteral("no entry \"%1\" in the menu").arg(args[2]));
        QDBusMessage event = QDBusMessage::createMethodCall(
            args[1], QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"));
        event << id << QStringLiteral("clicked") << QVariant::fromValue(QDBusVariant(0)) << 0u;
        const QDBusMessage reply = session.call(event, QDBus::Block, 3000);
        return reply.type() == QDBusMessage::ErrorMessage ? fail(reply.errorMessage()) : 0;
    }
    if (command == QLatin1String("press") && args.size() == 3)
        return press(args[1], args[2]);
    if (command == QLatin1String("find") && args.size() == 3)
        return find(args[1], args[2]);
    if (command == QLatin1String("walk") && args.size() == 3)
        return walk(args[1], args[2].toDouble());
    std::fprintf(stderr,
                 "usage: tray_host watch | activate SERVICE [X Y] | property SERVICE NAME | menu SERVICE LABEL"
                 " | press APP_NAME LABEL | find APP_NAME LABEL | walk APP_NAME SECONDS\n");
    return 2;
}

#include "TrayHost.moc"
