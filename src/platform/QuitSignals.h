#pragma once
#include <QObject>

#include <functional>

class QSocketNotifier;

// The signals that end a desktop session's programs (SIGTERM at logout or `systemctl --user
// stop`, SIGHUP when the terminal goes, SIGINT from Ctrl+C), turned into a call on the event loop
// of the thread that made this object, so that the program can end as from its own Quit.
//
// The handler only writes the signal's number to one end of a socket pair (nothing else is safe
// in a signal handler); a socket notifier reads it on the event loop and calls `onSignal`. Only
// the first of them is handled so: a second one, of any of the three kinds, takes its default
// action (the process ends), so that a program whose event loop hangs can still be ended. One
// instance at a time; its end puts the default actions back.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void(int signal)> onSignal, QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Whether the handlers are in place (the socket pair could be made).
    bool isValid() const { return m_notifier != nullptr; }

private:
    void readSignals();

    std::function<void(int)> m_onSignal;
    int m_readFd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
