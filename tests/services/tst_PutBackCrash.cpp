// A put-back interrupted by the signals that end a session or by a kill, tried with real
// processes: this test program clears a folder of many files to the Trash with the real services,
// then starts copies of itself ("--put-back"), each putting back what is left of that cleanup as
// the program does (the same signal handling and the same end after its event loop), and
// interrupts each at a later moment: SIGTERM, a kill, SIGTERM followed by SIGINT. After each, the
// stored history must offer exactly what is still in the Trash, and the total must be what the
// records hold: right away after a SIGTERM, and after the next start in any case. A last put-back
// brings the rest home with nothing lost.
//
// DUSTLET_CRASH_FILES sets the number of files (default 2,000, which keeps the test to a few
// seconds); the e2e-labelled run takes 50,000.
#include "AppModel.h"
#include "HistoryAudit.h"
#include "TestHome.h"
#include "platform/QuitSignals.h"
#include "platform/UserDefaults.h"
#include "services/CleanHistoryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qint64 kEarlier = 7'000'000; // freed by earlier cleanups

int fileCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("DUSTLET_CRASH_FILES", &ok);
    return ok && n > 0 ? n : 2000;
}

// The copy: puts back the newest record of the history in the home it is given, as the program
// does it: SIGTERM, SIGINT and SIGHUP end its event loop, and then the put-back stops and its
// record is saved. Prints "putting back" as it starts, and ends when the put-back does.
int runPutBack()
{
    UserDefaults defaults(UserDefaults::standardPath());
    AppModel model(AppModel::realEnvironment(defaults));
    if (model.history().isEmpty())
        return 2;
    const QuitSignals quitSignals([](int) { QCoreApplication::quit(); });
    QTimer::singleShot(0, &model, [&model] {
        std::printf("putting back\n");
        std::fflush(stdout);
        [](AppModel& m, CleanRecord record) -> QCoro::Task<> {
            co_await m.restore(record);
            QCoreApplication::quit();
        }(model, model.history().first());
    });
    QCoreApplication::exec();
    model.finishClearings(std::chrono::milliseconds(1000));
    return 0;
}

using HistoryAudit::entries;

} // namespace

class tst_PutBackCrash : public QObject {
    Q_OBJECT

    TestHome m_home;
    QString m_folder;
    int m_files = 0;

    // The home as it lies on disk (the settings read anew: a store of this process keeps what it
    // read last).
    HistoryAudit::Report audit()
    {
        m_home.restartDefaults();
        return HistoryAudit::audit(m_home.path(), kEarlier);
    }
    // Its faults, with what was found.
    QString faults()
    {
        const HistoryAudit::Report report = audit();
        return QStringLiteral("%1 items in the Trash, %2 records offering %3, total %4:\n")
                   .arg(report.inTrash)
                   .arg(report.records)
                   .arg(report.listed)
                   .arg(report.total)
            + report.faults.mid(0, 5).join(QLatin1Char('\n'));
    }
    bool isSound() { return audit().faults.isEmpty(); }

    // The next start: the model is made (and with it whatever a journal says is folded in) and
    // goes.
    void start()
    {
        m_home.restartDefaults();
        AppModel model(AppModel::realEnvironment(m_home.defaults()));
        m_home.restartDefaults();
    }

    // A copy putting back what is left, interrupted by `signals` (sent 50 ms apart) once `back`
    // files are home; its end, and what it printed.
    struct Run {
        QProcess::ExitStatus status = QProcess::NormalExit;
        int code = -1;
        qint64 endedMs = -1; // from the last signal to the end
        bool finished = false; // it put everything back before the signal
    };
    Run interrupt(qsizetype back, const QList<int>& signals)
    {
        Run run;
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--put-back")});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        if (!child.waitForStarted() || !child.waitForReadyRead(30000)
            || child.readLine().trimmed() != QByteArray("putting back"))
            return run;
        QElapsedTimer waited;
        waited.start();
        while (entries(m_folder).size() < back && child.state() == QProcess::Running && waited.elapsed() < 120000)
            QTest::qSleep(1);
        for (qsizetype i = 0; i < signals.size(); ++i) {
            if (i > 0)
                QTest::qSleep(50);
            ::kill(pid_t(child.processId()), signals[i]);
        }
        QElapsedTimer clock;
        clock.start();
        if (!child.waitForFinished(60000))
            child.kill();
        run.endedMs = clock.elapsed();
        run.status = child.exitStatus();
        run.code = child.exitCode();
        run.finished = entries(m_folder).size() == m_files;
        QStringList sent;
        for (const int signal : signals)
            sent << QString::number(signal);
        qInfo("signals %s at %lld of %d files back: %s %d after %lld ms, %lld back%s",
              qPrintable(sent.join(QLatin1Char(','))), qint64(back), m_files,
              run.status == QProcess::NormalExit ? "status" : "signal", run.code, run.endedMs,
              qint64(entries(m_folder).size()), run.finished ? " (it had put everything back)" : "");
        return run;
    }

private Q_SLOTS:
    // A custom folder of small files, cleared to the Trash with the real services.
    void initTestCase()
    {
        m_files = fileCount();
        m_folder = m_home.mkdir(QStringLiteral("work/cache"));
        for (int i = 0; i < m_files; ++i) {
            const QByteArray path = QFile::encodeName(m_folder) + "/f" + QByteArray::number(i);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "x", 1), ssize_t(1));
            ::close(fd);
        }
        m_home.defaults().setInt64(QStringLiteral("totalFreedAllTime"), kEarlier);
        {
            AppModel model(AppModel::realEnvironment(m_home.defaults()));
            QCOMPARE(model.addCustomFolder(m_folder), std::nullopt);
            QCoro::waitFor(model.clean(QStringLiteral("custom:") + m_folder, true));
            QCOMPARE(model.history().size(), 1);
        }
        QCOMPARE(entries(m_folder).size(), 0);
        QVERIFY2(isSound(), qPrintable(faults()));
    }

    // Interrupted at moments spread over the put-back, each run going on with what the one
    // before left: the records are sound before the next start after a SIGTERM (which ends the
    // program with status 0), after it in every case.
    void interruptedAtMomentsSpreadOverIt_data()
    {
        QTest::addColumn<int>("eighths"); // how much is back when the signals come
        QTest::addColumn<QList<int>>("signals");
        QTest::newRow("SIGTERM early") << 1 << QList<int>{SIGTERM};
        QTest::newRow("kill") << 2 << QList<int>{SIGKILL};
        QTest::newRow("SIGTERM, then SIGINT") << 3 << QList<int>{SIGTERM, SIGINT};
        QTest::newRow("SIGHUP") << 4 << QList<int>{SIGHUP};
        QTest::newRow("kill again") << 5 << QList<int>{SIGKILL};
        QTest::newRow("SIGTERM late") << 6 << QList<int>{SIGTERM};
    }
    void interruptedAtMomentsSpreadOverIt()
    {
        QFETCH(int, eighths);
        QFETCH(QList<int>, signals);
        const Run run = interrupt(qsizetype(m_files) * eighths / 8, signals);
        QVERIFY(run.code >= 0);
        const bool quit = signals.first() != SIGKILL;
        if (quit && signals.size() == 1) {
            // A Quit: status 0, with the records saved before it ended.
            QCOMPARE(run.status, QProcess::NormalExit);
            QCOMPARE(run.code, 0);
            QVERIFY2(isSound(), qPrintable(faults()));
        } else if (signals.size() > 1 && run.status == QProcess::CrashExit) {
            // The second signal ends it at once, whatever its quit was doing.
            QCOMPARE(run.code, signals.last());
            QVERIFY2(run.endedMs < 2000, qPrintable(QString::number(run.endedMs)));
        }
        if (!run.finished)
            QVERIFY(entries(m_folder).size() < m_files);
        start();
        QVERIFY2(isSound(), qPrintable(faults()));
        // The start left it as it found it, or finished it: a second start changes nothing.
        const QByteArray settings = TestHome::contents(m_home.defaults().folder() + "/defaults.plist");
        start();
        QCOMPARE(TestHome::contents(m_home.defaults().folder() + "/defaults.plist"), settings);
    }

    // The last put-back brings the rest home: every file is back, the Trash is empty, the record
    // is restored and the total is what it was before the cleanup.
    void aLastPutBackBringsTheRestHome()
    {
        m_home.restartDefaults();
        {
            AppModel model(AppModel::realEnvironment(m_home.defaults()));
            QCOMPARE(model.history().size(), 1);
            QCoro::waitFor(model.restore(model.history().first()));
            QCOMPARE(model.history().first().restored, std::optional<bool>(true));
            QCOMPARE(model.totalFreedAllTime(), kEarlier);
        }
        QCOMPARE(entries(m_folder).size(), m_files);
        QCOMPARE(entries(m_home(QStringLiteral(".local/share/Trash/files"))).size(), 0);
        QCOMPARE(entries(m_home(QStringLiteral(".local/share/Trash/info"))).size(), 0);
        QVERIFY2(isSound(), qPrintable(faults()));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--put-back") == 0)
        return runPutBack();
    tst_PutBackCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PutBackCrash.moc"
