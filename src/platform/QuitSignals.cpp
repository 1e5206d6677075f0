#include "platform/QuitSignals.h"

#include "platform/Logging.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The end the handler writes to; -1 while no instance is in place.
volatile sig_atomic_t g_writeFd = -1;

void onSignal(int signal)
{
    const int savedErrno = errno;
    // Once, for all three: the next one of any of them takes its default action and ends the
    // process at once (sigaction is safe in a handler).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    for (const int other : kSignals)
        ::sigaction(other, &fallback, nullptr);
    const int fd = g_writeFd;
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        // Non-blocking: when the pair is full, signals wait to be read already.
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(std::function<void(int signal)> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    int pair[2] = {-1, -1};
    if (g_writeFd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        qCWarning(lcClean) << "No handler for the signals that end the session:" << std::strerror(errno);
        return;
    }
    for (const int fd : pair) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC); // not handed to the commands the program runs
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_readFd = pair[0];
    g_writeFd = pair[1];
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readSignals);
    struct sigaction action {};
    action.sa_handler = ::onSignal;
    // The three wait while the handler runs: a second one arrives after it has put the default
    // actions back, and ends the process.
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    // Once: a second of these signals, of any kind, ends the process at once, so that one whose
    // event loop hangs (or that is slow to end) can still be ended.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (!m_notifier)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    const int writeFd = g_writeFd;
    g_writeFd = -1;
    ::close(writeFd);
    ::close(m_readFd);
}

void QuitSignals::readSignals()
{
    unsigned char numbers[16];
    for (;;) {
        const ssize_t n = ::read(m_readFd, numbers, sizeof numbers);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            if (m_onSignal)
                m_onSignal(numbers[i]);
    }
}
