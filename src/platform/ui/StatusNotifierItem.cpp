#include "platform/ui/StatusNotifierItem.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QtEndian>

#include <vector>

// ---- what travels over the bus (named for this file alone: the bus types need names outside any
// unnamed namespace for their streaming operators to be found)

// One size of the icon: width, height and ARGB32 pixels in network byte order.
struct StatusNotifierPixmap {
    int width = 0;
    int height = 0;
    QByteArray bytes;
};
using IconPixmaps = QList<StatusNotifierPixmap>;

struct SniToolTip {
    QString iconName;
    IconPixmaps pixmaps;
    QString title;
    QString description;
};

// A node of the menu's layout: its id, its properties and, as variants, its children.
struct SniMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    std::vector<SniMenuLayoutItem> children;
};

struct SniMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using MenuItemPropertiesList = QList<SniMenuItemProperties>;

struct SniMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEventList = QList<SniMenuEvent>;

Q_DECLARE_METATYPE(StatusNotifierPixmap)
Q_DECLARE_METATYPE(SniToolTip)
Q_DECLARE_METATYPE(SniMenuLayoutItem)
Q_DECLARE_METATYPE(SniMenuItemProperties)
Q_DECLARE_METATYPE(SniMenuEvent)

static QDBusArgument& operator<<(QDBusArgument& a, const StatusNotifierPixmap& p)
{
    a.beginStructure();
    a << p.width << p.height << p.bytes;
    a.endStructure();
    return a;
}
static const QDBusArgument& operator>>(const QDBusArgument& a, StatusNotifierPixmap& p)
{
    a.beginStructure();
    a >> p.width >> p.height >> p.bytes;
    a.endStructure();
    return a;
}

static QDBusArgument& operator<<(QDBusArgument& a, const SniToolTip& t)
{
    a.beginStructure();
    a << t.iconName << t.pixmaps << t.title << t.description;
    a.endStructure();
    return a;
}
static const QDBusArgument& operator>>(const QDBusArgument& a, SniToolTip& t)
{
    a.beginStructure();
    a >> t.iconName >> t.pixmaps >> t.title >> t.description;
    a.endStructure();
    return a;
}

static QDBusArgument& operator<<(QDBusArgument& a, const SniMenuLayoutItem& item)
{
    a.beginStructure();
    a << item.id << item.properties;
    a.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const SniMenuLayoutItem& child : item.children)
        a << QDBusVariant(QVariant::fromValue(child));
    a.endArray();
    a.endStructure();
    return a;
}
static const QDBusArgument& operator>>(const QDBusArgument& a, SniMenuLayoutItem& item)
{
    a.beginStructure();
    a >> item.id >> item.properties;
    a.beginArray();
    while (!a.atEnd()) {
        QDBusVariant child;
        a >> child;
        SniMenuLayoutItem read;
        child.variant().value<QDBusArgument>() >> read;
        item.children.push_back(read);
    }
    a.endArray();
    a.endStructure();
    return a;
}

static QDBusArgument& operator<<(QDBusArgument& a, const SniMenuItemProperties& item)
{
    a.beginStructure();
    a << item.id << item.properties;
    a.endStructure();
    return a;
}
static const QDBusArgument& operator>>(const QDBusArgument& a, SniMenuItemProperties& item)
{
    a.beginStructure();
    a >> item.id >> item.properties;
    a.endStructure();
    return a;
}

static QDBusArgument& operator<<(QDBusArgument& a, const SniMenuEvent& e)
{
    a.beginStructure();
    a << e.id << e.eventId << e.data << e.timestamp;
    a.endStructure();
    return a;
}
static const QDBusArgument& operator>>(const QDBusArgument& a, SniMenuEvent& e)
{
    a.beginStructure();
    a >> e.id >> e.eventId >> e.data >> e.timestamp;
    a.endStructure();
    return a;
}

namespace {

void registerTypes()
{
    static const bool once = [] {
        qDBusRegisterMetaType<StatusNotifierPixmap>();
        qDBusRegisterMetaType<IconPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<SniMenuLayoutItem>();
        qDBusRegisterMetaType<SniMenuItemProperties>();
        qDBusRegisterMetaType<MenuItemPropertiesList>();
        qDBusRegisterMetaType<SniMenuEvent>();
        qDBusRegisterMetaType<MenuEventList>();
        return true;
    }();
    Q_UNUSED(once);
}

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kItemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString kMenuInterface = QStringLiteral("com.canonical.dbusmenu");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");

IconPixmaps pixmapsOf(const QIcon& icon)
{
    IconPixmaps out;
    if (icon.isNull())
        return out;
    QList<QSize> seen;
    for (int side : {16, 22, 24, 32, 48}) {
        QImage image = icon.pixmap(QSize(side, side), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull() || seen.contains(image.size()))
            continue;
        seen.append(image.size());
        StatusNotifierPixmap p{image.width(), image.height(), QByteArray()};
        p.bytes.resize(qsizetype(image.width()) * image.height() * 4);
        auto* to = reinterpret_cast<quint32*>(p.bytes.data());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *to++ = qToBigEndian(line[x]);
        }
        out.append(p);
    }
    return out;
}

// A menu text with its "&" mnemonic as the menu protocol writes it, "_".
QString menuLabel(QString text)
{
    text.replace(QLatin1Char('_'), QLatin1String("__"));
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            out += text[i + 1] == QLatin1Char('&') ? QChar(QLatin1Char('&')) : QChar(QLatin1Char('_'));
            if (text[i + 1] == QLatin1Char('&'))
                ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

bool replyTo(const QDBusMessage& message, const QDBusConnection& bus, const QVariantList& arguments = {})
{
    if (!message.isReplyRequired())
        return true;
    return bus.send(message.createReply(arguments));
}

bool refuse(const QDBusMessage& message, const QDBusConnection& bus, const QString& why)
{
    if (message.isReplyRequired())
        bus.send(message.createErrorReply(QDBusError::InvalidArgs, why));
    return true;
}

// Get, GetAll of the properties interface over `properties`.
bool answerProperties(const QDBusMessage& message, const QDBusConnection& bus, const QString& interface,
                      const QVariantMap& properties)
{
    const QVariantList args = message.arguments();
    if (message.member() == QLatin1String("GetAll")) {
        if (args.value(0).toString() != interface)
            return refuse(message, bus, QStringLiteral("no such interface"));
        return replyTo(message, bus, {properties});
    }
    if (message.member() == QLatin1String("Get")) {
        const QString name = args.value(1).toString();
        if (args.value(0).toString() != interface || !properties.contains(name))
            return refuse(message, bus, QStringLiteral("no such property"));
        return replyTo(message, bus, {QVariant::fromValue(QDBusVariant(properties.value(name)))});
    }
    return refuse(message, bus, QStringLiteral("read-only properties"));
}

// Whether the watcher's answer to IsStatusNotifierHostRegistered says a host shows items. A watcher
// that keeps no such property is taken to have its host; one that does not answer is not.
bool hostInReply(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage)
        return reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.NoReply")
            && reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown");
    return reply.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

QDBusMessage askForHost()
{
    QDBusMessage get = QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"), kWatcherPath,
                                                      kPropertiesInterface, QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierWatcher") << QStringLiteral("IsStatusNotifierHostRegistered");
    return get;
}

std::optional<QPoint> placeOf(const QVariantList& args)
{
    const QPoint at(args.value(0).toInt(), args.value(1).toInt());
    // Trays that do not know where they were clicked say 0, 0.
    return at.isNull() ? std::nullopt : std::optional<QPoint>(at);
}

} // namespace

// ---- the item

class StatusNotifierObject : public QDBusVirtualObject {
public:
    explicit StatusNotifierObject(StatusNotifierItem& item) : m_item(item) {}

    QVariantMap properties() const
    {
        const QString name = QCoreApplication::applicationName();
        return {
            {QStringLiteral("Category"), QStringLiteral("ApplicationStatus")},
            {QStringLiteral("Id"), name.toLower()},
            {QStringLiteral("Title"), name},
            {QStringLiteral("Status"), QStringLiteral("Active")},
            {QStringLiteral("WindowId"), 0},
            {QStringLiteral("IconThemePath"), QString()},
            {QStringLiteral("Menu"), QVariant::fromValue(QDBusObjectPath(StatusNotifierItem::menuPath()))},
            {QStringLiteral("ItemIsMenu"), false},
            {QStringLiteral("IconName"), QString()},
            {QStringLiteral("IconPixmap"), QVariant::fromValue(m_item.m_pixmaps)},
            {QStringLiteral("OverlayIconName"), QString()},
            {QStringLiteral("OverlayIconPixmap"), QVariant::fromValue(IconPixmaps())},
            {QStringLiteral("AttentionIconName"), QString()},
            {QStringLiteral("AttentionIconPixmap"), QVariant::fromValue(IconPixmaps())},
            {QStringLiteral("AttentionMovieName"), QString()},
            {QStringLiteral("ToolTip"), QVariant::fromValue(SniToolTip{QString(), {}, m_item.m_toolTip, QString()})},
            // The text beside the icon, as the indicator extension of GNOME and Ubuntu shows it.
            {QStringLiteral("XAyatanaLabel"), m_item.m_label},
            {QStringLiteral("XAyatanaLabelGuide"), m_item.m_label},
        };
    }

    QString introspect(const QString&) const override
    {
        return QStringLiteral(R"xml(<interface name="org.kde.StatusNotifierItem">
<property name="Category" type="s" access="read"/><property name="Id" type="s" access="read"/>
<property name="Title" type="s" access="read"/><property name="Status" type="s" access="read"/>
<property name="WindowId" type="i" access="read"/><property name="IconThemePath" type="s" access="read"/>
<property name="Menu" type="o" access="read"/><property name="ItemIsMenu" type="b" access="read"/>
<property name="IconName" type="s" access="read"/><property name="IconPixmap" type="a(iiay)" access="read"/>
<property name="OverlayIconName" type="s" access="read"/>
<property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
<property name="AttentionIconName" type="s" access="read"/>
<property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
<property name="AttentionMovieName" type="s" access="read"/>
<property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
<property name="XAyatanaLabel" type="s" access="read"/><property name="XAyatanaLabelGuide" type="s" access="read"/>
<method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
<method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
<method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
<method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
<signal name="NewTitle"/><signal name="NewIcon"/><signal name="NewAttentionIcon"/><signal name="NewOverlayIcon"/>
<signal name="NewToolTip"/><signal name="NewStatus"><arg name="status" type="s"/></signal>
<signal name="XAyatanaNewLabel"><arg name="label" type="s"/><arg name="guide" type="s"/></signal>
</interface>
)xml");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override
    {
        if (message.interface() == kPropertiesInterface)
            return answerProperties(message, bus, kItemInterface, properties());
        const QString member = message.member();
        if (member == QLatin1String("Activate")) {
            replyTo(message, bus);
            Q_EMIT m_item.activated(placeOf(message.arguments()));
            return true;
        }
        if (member == QLatin1String("ContextMenu")) {
            replyTo(message, bus);
            Q_EMIT m_item.contextMenuRequested(placeOf(message.arguments()));
            return true;
        }
        // A middle click, a scroll over the item, a token for raising windows: nothing to do.
        if (member == QLatin1String("SecondaryActivate") || member == QLatin1String("Scroll")
            || member == QLatin1String("ProvideXdgActivationToken"))
            return replyTo(message, bus);
        return false;
    }

private:
    StatusNotifierItem& m_item;
};

// ---- its menu

class DBusMenuObject : public QDBusVirtualObject {
public:
    explicit DBusMenuObject(StatusNotifierItem& item) : m_item(item) {}

    uint revision() const { return m_revision; }
    void changed() { ++m_revision; }

    QString introspect(const QString&) const override
    {
        return QStringLiteral(R"xml(<interface name="com.canonical.dbusmenu">
<property name="Version" type="u" access="read"/><property name="TextDirection" type="s" access="read"/>
<property name="Status" type="s" access="read"/><property name="IconThemePath" type="as" access="read"/>
<method name="GetLayout"><arg type="i" name="parentId" direction="in"/><arg type="i" name="recursionDepth" direction="in"/>
<arg type="as" name="propertyNames" direction="in"/><arg type="u" name="revision" direction="out"/>
<arg type="(ia{sv}av)" name="layout" direction="out"/></method>
<method name="GetGroupProperties"><arg type="ai" name="ids" direction="in"/><arg type="as" name="propertyNames" direction="in"/>
<arg type="a(ia{sv})" name="properties" direction="out"/></method>
<method name="GetProperty"><arg type="i" name="id" direction="in"/><arg type="s" name="name" direction="in"/>
<arg type="v" name="value" direction="out"/></method>
<method name="Event"><arg type="i" name="id" direction="in"/><arg type="s" name="eventId" direction="in"/>
<arg type="v" name="data" direction="in"/><arg type="u" name="timestamp" direction="in"/></method>
<method name="EventGroup"><arg type="a(isvu)" name="events" direction="in"/><arg type="ai" name="idErrors" direction="out"/></method>
<method name="AboutToShow"><arg type="i" name="id" direction="in"/><arg type="b" name="needUpdate" direction="out"/></method>
<method name="AboutToShowGroup"><arg type="ai" name="ids" direction="in"/><arg type="ai" name="updatesNeeded" direction="out"/>
<arg type="ai" name="idErrors" direction="out"/></method>
<signal name="ItemsPropertiesUpdated"><arg type="a(ia{sv})" name="updatedProps"/><arg type="a(ias)" name="removedProps"/></signal>
<signal name="LayoutUpdated"><arg type="u" name="revision"/><arg type="i" name="parent"/></signal>
<signal name="ItemActivationRequested"><arg type="i" name="id"/><arg type="u" name="timestamp"/></signal>
</interface>
)xml");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override
    {
        if (message.interface() == kPropertiesInterface) {
            const QVariantMap properties{
                {QStringLiteral("Version"), 3u},
                {QStringLiteral("TextDirection"),
                 QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr")},
                {QStringLiteral("Status"), QStringLiteral("normal")},
                {QStringLiteral("IconThemePath"), QStringList()},
            };
            return answerProperties(message, bus, kMenuInterface, properties);
        }
        const QString member = message.member();
        const QVariantList args = message.arguments();
        if (member == QLatin1String("GetLayout")) {
            const int parent = args.value(0).toInt();
            const int depth = args.value(1).toInt();
            const QStringList names = args.value(2).toStringList();
            const std::optional<SniMenuLayoutItem> layout = layoutOf(parent, depth, names);
            if (!layout)
                return refuse(message, bus, QStringLiteral("no such menu item"));
            return replyTo(message, bus, {m_revision, QVariant::fromValue(*layout)});
        }
        if (member == QLatin1String("GetGroupProperties")) {
            QList<int> ids = qdbus_cast<QList<int>>(args.value(0));
            const QStringList names = args.value(1).toStringList();
            if (ids.isEmpty())
                for (int id = 0; id <= int(actions().size()); ++id)
                    ids.append(id);
            MenuItemPropertiesList out;
            for (int id : ids)
                if (const std::optional<QVariantMap> p = propertiesOf(id, names))
                    out.append({id, *p});
            return replyTo(message, bus, {QVariant::fromValue(out)});
        }
        if (member == QLatin1String("GetProperty")) {
            const std::optional<QVariantMap> p = propertiesOf(args.value(0).toInt(), {});
            const QString name = args.value(1).toString();
            if (!p || !p->contains(name))
                return refuse(message, bus, QStringLiteral("no such property"));
            return replyTo(message, bus, {QVariant::fromValue(QDBusVariant(p->value(name)))});
        }
        if (member == QLatin1String("Event")) {
            replyTo(message, bus);
            event(args.value(0).toInt(), args.value(1).toString());
            return true;
        }
        if (member == QLatin1String("EventGroup")) {
            const MenuEventList events = qdbus_cast<MenuEventList>(args.value(0));
            QList<int> errors;
            for (const SniMenuEvent& e : events)
                if (!event(e.id, e.eventId))
                    errors.append(e.id);
            return replyTo(message, bus, {QVariant::fromValue(errors)});
        }
        if (member == QLatin1String("AboutToShow"))
            return replyTo(message, bus, {false});
        if (member == QLatin1String("AboutToShowGroup"))
            return replyTo(message, bus, {QVariant::fromValue(QList<int>()), QVariant::fromValue(QList<int>())});
        return false;
    }

private:
    QList<QAction*> actions() const { return m_item.m_menu ? m_item.m_menu->actions() : QList<QAction*>(); }

    // The root is 0; the menu's actions are 1, 2, … in their order.
    std::optional<QVariantMap> propertiesOf(int id, const QStringList& names) const
    {
        QVariantMap p;
        if (id == 0) {
            p.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        } else {
            const QList<QAction*> list = actions();
            if (id < 1 || id > list.size())
                return std::nullopt;
            const QAction* action = list.at(id - 1);
            if (action->isSeparator()) {
                p.insert(QStringLiteral("type"), QStringLiteral("separator"));
            } else {
                p.insert(QStringLiteral("label"), menuLabel(action->text()));
                p.insert(QStringLiteral("enabled"), action->isEnabled());
            }
            p.insert(QStringLiteral("visible"), action->isVisible());
        }
        if (!names.isEmpty())
            for (const QString& key : p.keys())
                if (!names.contains(key))
                    p.remove(key);
        return p;
    }

    std::optional<SniMenuLayoutItem> layoutOf(int id, int depth, const QStringList& names) const
    {
        const std::optional<QVariantMap> p = propertiesOf(id, names);
        if (!p)
            return std::nullopt;
        SniMenuLayoutItem item{id, *p, {}};
        if (id == 0 && depth != 0)
            for (int child = 1; child <= int(actions().size()); ++child)
                item.children.push_back(*layoutOf(child, depth - 1, names));
        return item;
    }

    bool event(int id, const QString& eventId)
    {
        const QList<QAction*> list = actions();
        if (id < 1 || id > list.size())
            return id == 0;
        if (eventId == QLatin1String("clicked")) {
            // After the reply: the action may open windows or end the program.
            QMetaObject::invokeMethod(list.at(id - 1), &QAction::trigger, Qt::QueuedConnection);
        }
        return true;
    }

    StatusNotifierItem& m_item;
    uint m_revision = 1;
};

// ---- the item's life on the bus

StatusNotifierItem::StatusNotifierItem(const QDBusConnection& bus, QObject* parent)
    : QObject(parent),
      m_bus(bus),
      m_service(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(QCoreApplication::applicationPid())),
      m_item(std::make_unique<StatusNotifierObject>(*this)),
      m_menuObject(std::make_unique<DBusMenuObject>(*this))
{
    registerTypes();
}

StatusNotifierItem::~StatusNotifierItem()
{
    if (m_shown && m_bus.isConnected()) {
        m_bus.unregisterObject(itemPath());
        m_bus.unregisterObject(menuPath());
        m_bus.unregisterService(m_service);
    }
}

bool StatusNotifierItem::hostPresent(const QDBusConnection& bus)
{
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcherService()))
        return false;
    return hostInReply(bus.call(askForHost(), QDBus::Block, 1000));
}

void StatusNotifierItem::setIcon(const QIcon& icon)
{
    m_icon = icon;
    // Drawn for a tray only while one has the item (it is drawn again when one takes it).
    if (!m_hosted)
        return;
    // Trays fetch the pixels again on every announced change: only a different picture is one.
    IconPixmaps pixmaps = pixmapsOf(icon);
    const bool same = std::equal(pixmaps.cbegin(), pixmaps.cend(), m_pixmaps.cbegin(), m_pixmaps.cend(),
                                 [](const StatusNotifierPixmap& a, const StatusNotifierPixmap& b) {
        return a.width == b.width && a.height == b.height && a.bytes == b.bytes;
    });
    if (same)
        return;
    m_pixmaps = std::move(pixmaps);
    emitItemSignal(QStringLiteral("NewIcon"));
}

void StatusNotifierItem::setLabel(const QString& label)
{
    if (label == m_label)
        return;
    m_label = label;
    emitItemSignal(QStringLiteral("XAyatanaNewLabel"), {label, label});
    if (m_shown) {
        QDBusMessage changed =
            QDBusMessage::createSignal(itemPath(), kPropertiesInterface, QStringLiteral("PropertiesChanged"));
        changed << kItemInterface << QVariantMap{{QStringLiteral("XAyatanaLabel"), label}} << QStringList();
        m_bus.send(changed);
    }
}

void StatusNotifierItem::setToolTip(const QString& toolTip)
{
    if (toolTip == m_toolTip)
        return;
    m_toolTip = toolTip;
    emitItemSignal(QStringLiteral("NewToolTip"));
}

void StatusNotifierItem::setMenu(QMenu* menu)
{
    m_menu = menu;
    m_menuObject->changed();
    if (m_shown)
        m_bus.send(QDBusMessage::createSignal(menuPath(), kMenuInterface, QStringLiteral("LayoutUpdated"))
                   << m_menuObject->revision() << 0);
}

void StatusNotifierItem::emitItemSignal(const QString& name, const QVariantList& arguments)
{
    if (!m_shown)
        return;
    QDBusMessage signal = QDBusMessage::createSignal(itemPath(), kItemInterface, name);
    signal.setArguments(arguments);
    m_bus.send(signal);
}

void StatusNotifierItem::show()
{
    if (m_shown || !m_bus.isConnected())
        return;
    m_shown = true;
    m_bus.registerVirtualObject(itemPath(), m_item.get());
    m_bus.registerVirtualObject(menuPath(), m_menuObject.get());
    m_bus.registerService(m_service);

    m_watcher = new QDBusServiceWatcher(watcherService(), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
        m_registeredWith.clear();
        if (owner.isEmpty())
            setHosted(false);
        else
            lookForWatcher(false);
    });
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        m_bus.connect(watcherService(), kWatcherPath, watcherService(), QString::fromLatin1(signal), this,
                      SLOT(hostsChanged()));
    lookForWatcher(true);
}

void StatusNotifierItem::hostsChanged() { lookForWatcher(false); }

void StatusNotifierItem::lookForWatcher(bool wait)
{
    const auto registered = [this](const QDBusMessage& reply, const QString& owner) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            setHosted(false);
            return;
        }
        m_registeredWith = owner;
        setHosted(true);
    };
    const auto hostAnswered = [this, wait, registered](bool host) {
        if (!host) {
            setHosted(false);
            return;
        }
        const QString owner = m_bus.interface()->serviceOwner(watcherService()).value();
        if (!owner.isEmpty() && owner == m_registeredWith) {
            setHosted(true);
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(watcherService(), kWatcherPath, watcherService(),
                                                           QStringLiteral("RegisterStatusNotifierItem"));
        call << m_service;
        if (wait) {
            registered(m_bus.call(call, QDBus::Block, 1000), owner);
            return;
        }
        auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 3000), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this, [pending, registered, owner] {
            registered(pending->reply(), owner);
            pending->deleteLater();
        });
    };
    if (wait) {
        hostAnswered(hostPresent(m_bus));
        return;
    }
    // Not waiting: the watcher may take its time, and the program goes on meanwhile.
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(askForHost(), 3000), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [pending, hostAnswered] {
        hostAnswered(hostInReply(pending->reply()));
        pending->deleteLater();
    });
}

void StatusNotifierItem::setHosted(bool hosted)
{
    if (hosted == m_hosted)
        return;
    m_hosted = hosted;
    if (hosted)
        setIcon(m_icon);
    Q_EMIT hostedChanged(hosted);
}
