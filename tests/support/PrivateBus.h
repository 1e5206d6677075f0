#pragma once
#include <QProcess>
#include <QString>

// A session bus of a test's own: a dbus-daemon started for it and ended with it, so that nothing
// the test does reaches the desktop's bus.
class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Whether dbus-daemon is installed (tests skip without it).
    static bool installed();
    // Starts the daemon and learns its address; false when it does not come up.
    bool start();
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
