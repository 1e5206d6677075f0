// The signals that end a session, tried on a real process: this test program starts a copy of
// itself ("--child") that turns them into calls on its event loop and, like a program whose quit is
// slow, goes on running. The first signal is handled; a second, of any of the three kinds, ends
// the copy at once.
#include "platform/QuitSignals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>

namespace {

// The copy: says "ready" once its handlers are in place and "got N" for each signal handed to
// its event loop, and never quits by itself.
int runChild()
{
    const QuitSignals signals([](int signal) {
        std::printf("got %d\n", signal);
        std::fflush(stdout);
    });
    if (!signals.isValid())
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

QByteArray nextLine(QProcess& child)
{
    while (!child.canReadLine())
        if (!child.waitForReadyRead(10000))
            return {};
    return child.readLine().trimmed();
}

} // namespace

class tst_QuitSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSecondSignalEndsTheProcess_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("SIGTERM, then SIGINT") << int(SIGTERM) << int(SIGINT);
        QTest::newRow("SIGINT, then SIGHUP") << int(SIGINT) << int(SIGHUP);
        QTest::newRow("SIGHUP, then SIGTERM") << int(SIGHUP) << int(SIGTERM);
        QTest::newRow("SIGTERM twice") << int(SIGTERM) << int(SIGTERM);
    }
    void aSecondSignalEndsTheProcess()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--child")});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY(child.waitForStarted());
        QCOMPARE(nextLine(child), QByteArray("ready"));

        ::kill(pid_t(child.processId()), first);
        QCOMPARE(nextLine(child), "got " + QByteArray::number(first));
        QCOMPARE(child.state(), QProcess::Running); // the first one is the program's to handle

        ::kill(pid_t(child.processId()), second);
        const bool ended = child.waitForFinished(10000);
        if (!ended)
            child.kill();
        QVERIFY2(ended, "the second signal was handled as well; the process went on");
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), second);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--child") == 0)
        return runChild();
    tst_QuitSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QuitSignals.moc"
