#include "PrivateBus.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

namespace {
QString daemonPath() { return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")); }
} // namespace

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000))
        m_daemon.kill();
}

bool PrivateBus::installed() { return !daemonPath().isEmpty(); }

bool PrivateBus::start()
{
    m_daemon.start(daemonPath(),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted(5000))
        return false;
    const QDeadlineTimer deadline(5000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(int(deadline.remainingTime()));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
}
