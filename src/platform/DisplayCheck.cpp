#include "platform/DisplayCheck.h"

#include <QFile>
#include <QList>
#include <QMessageLogger>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#if DUSTLET_HAS_XCB
#include <xcb/xcb.h>
#endif

namespace {

// Whether the X server named `display` takes a connection (an unreachable one is refused at
// once; without the X library at build time the toolkit is left to find out).
bool xDisplayAnswers(const QString& display)
{
#if DUSTLET_HAS_XCB
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const bool answers = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return answers;
#else
    Q_UNUSED(display);
    return true;
#endif
}

// Whether the Wayland compositor named `display` (a socket name in XDG_RUNTIME_DIR, or a path)
// takes a connection.
bool waylandDisplayAnswers(const QString& display)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!display.startsWith(QLatin1Char('/')) && runtime.isEmpty())
        return false;
    const QByteArray path =
        QFile::encodeName(display.startsWith(QLatin1Char('/')) ? display : runtime + QLatin1Char('/') + display);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

// Why no display could be named: each variable unset or empty.
QString noDisplayMessage(const std::optional<QString>& x, const std::optional<QString>& wayland)
{
    auto state = [](const std::optional<QString>& value) {
        return value ? QStringLiteral("empty") : QStringLiteral("unset");
    };
    if (state(x) == state(wayland))
        return QStringLiteral("dustlet: no display to show the tray icon on (DISPLAY and WAYLAND_DISPLAY are %1)")
            .arg(state(x));
    return QStringLiteral("dustlet: no display to show the tray icon on (DISPLAY is %1 and WAYLAND_DISPLAY is %2)")
        .arg(state(x), state(wayland));
}

bool isWaylandPlatform(const QString& entry) { return entry.startsWith(QLatin1String("wayland")); }

// The toolkit could not start `platforms` (its plugin is missing, or it failed) on `display`.
QString unusablePlatformMessage(const QStringList& platforms, const QString& display)
{
    if (!platforms.isEmpty() && std::all_of(platforms.begin(), platforms.end(), isWaylandPlatform))
        return QStringLiteral("dustlet: can't use the Wayland display %1 without Qt's Wayland platform plugin: "
                              "install qt6-wayland, or start under X11")
            .arg(display);
    return QStringLiteral("dustlet: can't start Qt's platform %1 on the display %2: its plugin is missing or failed")
        .arg(platforms.join(QLatin1Char(';')), display);
}

// What the guard of the toolkit's start says, and the messages held meanwhile.
struct HeldMessage {
    QtMsgType type;
    QByteArray category, file, function;
    int line;
    QString text;
};
QByteArray g_unusableLine;
QtMessageHandler g_previousHandler = nullptr;
QList<HeldMessage>* g_held = nullptr;

void guardHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", g_unusableLine.constData());
        std::fflush(nullptr);
        std::_Exit(1);
    }
    if (g_held)
        g_held->append({type, QByteArray(context.category), QByteArray(context.file), QByteArray(context.function),
                        context.line, text});
}

} // namespace

namespace DisplayCheck {

Choice choose(const Session& session)
{
#ifdef Q_OS_MACOS
    Q_UNUSED(session);
    return {};
#else
    // The platforms the user named, in order ("wayland;xcb"), each possibly with options
    // ("xcb:x=y"). Without any, X11 or Wayland, whichever answers (X11 first).
    QStringList platforms;
    for (const QString& entry : session.platform.value_or(QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        platforms.append(entry.section(QLatin1Char(':'), 0, 0).trimmed());
    const bool userChose = !platforms.isEmpty();
    bool mayX = !userChose;
    bool mayWayland = !userChose;
    for (const QString& name : std::as_const(platforms)) {
        if (name.startsWith(QLatin1String("xcb")))
            mayX = true;
        else if (isWaylandPlatform(name))
            mayWayland = true;
        else
            return {}; // one that needs no display server
    }
    const QString x = session.x.value_or(QString());
    const QString wayland = session.wayland.value_or(QString());
    if (x.isEmpty() && wayland.isEmpty())
        return {noDisplayMessage(session.x, session.wayland), {}, {}};
    // A display is named: one the toolkit may use must answer.
    const bool xAnswers = mayX && !x.isEmpty() && session.xAnswers && session.xAnswers(x);
    const bool waylandAnswers =
        mayWayland && !wayland.isEmpty() && session.waylandAnswers && session.waylandAnswers(wayland);
    if (!xAnswers && !waylandAnswers) {
        QStringList tried;
        if (mayX && !x.isEmpty())
            tried.append(x);
        if (mayWayland && !wayland.isEmpty())
            tried.append(wayland);
        if (!tried.isEmpty())
            return {QStringLiteral("dustlet: can't open the display %1").arg(tried.join(QStringLiteral(", "))), {}, {}};
        // None that the chosen platform uses is named: the toolkit finds that out.
        return {std::nullopt, {}, unusablePlatformMessage(platforms, x.isEmpty() ? wayland : x)};
    }
    Choice choice;
    if (!userChose) {
        if (xAnswers)
            platforms = waylandAnswers ? QStringList{QStringLiteral("xcb"), QStringLiteral("wayland")}
                                       : QStringList{QStringLiteral("xcb")};
        else
            platforms = {QStringLiteral("wayland")};
        choice.platform = platforms.join(QLatin1Char(';'));
    }
    const bool onX = xAnswers && !isWaylandPlatform(platforms.constFirst());
    choice.unusableMessage = unusablePlatformMessage(platforms, onX ? x : wayland);
    return choice;
#endif
}

Session currentSession()
{
    auto variable = [](const char* name) -> std::optional<QString> {
        if (!qEnvironmentVariableIsSet(name))
            return std::nullopt;
        return qEnvironmentVariable(name);
    };
    Session session;
    // An empty QT_QPA_PLATFORM is no choice (the toolkit ignores it too).
    if (const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM"); !platform.isEmpty())
        session.platform = platform;
    session.x = variable("DISPLAY");
    session.wayland = variable("WAYLAND_DISPLAY");
    session.xAnswers = xDisplayAnswers;
    session.waylandAnswers = waylandDisplayAnswers;
    return session;
}

StartGuard::StartGuard(const QString& line)
{
    g_unusableLine = line.toLocal8Bit();
    g_held = new QList<HeldMessage>;
    g_previousHandler = qInstallMessageHandler(guardHandler);
}

StartGuard::~StartGuard()
{
    qInstallMessageHandler(g_previousHandler);
    const std::unique_ptr<QList<HeldMessage>> held(std::exchange(g_held, nullptr));
    for (const HeldMessage& m : *held) {
        const QMessageLogger logger(m.file.isEmpty() ? nullptr : m.file.constData(), m.line,
                                    m.function.isEmpty() ? nullptr : m.function.constData(),
                                    m.category.isEmpty() ? nullptr : m.category.constData());
        switch (m.type) {
        case QtDebugMsg: logger.debug("%s", qUtf8Printable(m.text)); break;
        case QtInfoMsg: logger.info("%s", qUtf8Printable(m.text)); break;
        case QtWarningMsg: logger.warning("%s", qUtf8Printable(m.text)); break;
        case QtCriticalMsg:
        case QtFatalMsg: logger.critical("%s", qUtf8Printable(m.text)); break;
        }
    }
}

} // namespace DisplayCheck
