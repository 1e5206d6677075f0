#pragma once
// The application of the interface benchmarks, timing the events its main thread handles.
#include <QApplication>
#include <QEvent>
#include <QString>

#include <ctime>

// Times the processor time of every event the main thread handles: the longest one is the main
// thread's own share of a stall, apart from the time the system gave other threads. The longest
// event in elapsed time is kept too: when it is much longer than its processor time, the thread
// waited inside it (for a lock, or for the processor).
class TimedApp : public QApplication {
public:
    using QApplication::QApplication;
    qint64 longest = 0; // thread CPU time, ns
    QString longestWhat;
    qint64 longestWall = 0; // ns
    qint64 longestWallCpu = 0; // its processor time, ns

    // Forgets the longest events so far: what comes next is timed alone.
    void resetLongest()
    {
        longest = longestWall = longestWallCpu = 0;
        longestWhat.clear();
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (++m_depth > 1) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const qint64 before = cpuNow();
        const qint64 wallBefore = wallNow();
        const int type = event->type();
        const char* className = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 ns = cpuNow() - before;
        if (ns > longest) {
            longest = ns;
            longestWhat = QStringLiteral("%1 event %2").arg(QString::fromLatin1(className), QString::number(type));
        }
        if (const qint64 wall = wallNow() - wallBefore; wall > longestWall) {
            longestWall = wall;
            longestWallCpu = ns;
        }
        --m_depth;
        return handled;
    }

private:
    static qint64 cpuNow() { return clockNow(CLOCK_THREAD_CPUTIME_ID); }
    static qint64 wallNow() { return clockNow(CLOCK_MONOTONIC); }
    static qint64 clockNow(clockid_t clock)
    {
        timespec ts{};
        ::clock_gettime(clock, &ts);
        return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    }
    int m_depth = 0;
};
