// The history and the all-time total as an end of the process at any moment leaves them: this test
// program catches every write of the settings file while a clearing to the Trash runs and is
// recorded, and keeps what lay beside the settings right then (the file and the clearing's
// journal), which is what a kill at that moment leaves. Each of those states, started from, must
// come out with the total that its records hold: nothing counted twice, nothing lost.
#include "AppModel.h"
#include "TestHome.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "services/CleanHistoryStore.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <functional>

#include <dlfcn.h>

namespace {

// Called after each replacement of a settings file (a new file renamed over it), on the writing
// thread; none outside the clearing under test.
std::function<void()> g_afterSettingsWrite;

} // namespace

// The settings store replaces its file with renameat(): seen here, after the system call.
extern "C" int renameat(int oldDirFd, const char* oldPath, int newDirFd, const char* newPath) noexcept
{
    using Rename = int (*)(int, const char*, int, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "renameat"));
    const int result = real(oldDirFd, oldPath, newDirFd, newPath);
    if (result == 0 && g_afterSettingsWrite && std::strcmp(newPath, "defaults.plist") == 0)
        g_afterSettingsWrite();
    return result;
}

class tst_HistorySavedTogether : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyWriteLeavesTheTotalItsRecordsHold();
};

void tst_HistorySavedTogether::everyWriteLeavesTheTotalItsRecordsHold()
{
    TestHome home;
    QVERIFY(home.isValid());
    constexpr qint64 kEarlier = 5'000'000; // freed by earlier cleanups
    home.defaults().setInt64(QStringLiteral("totalFreedAllTime"), kEarlier);
    for (int i = 0; i < 40; ++i)
        home.writeFile(QStringLiteral("work/cache/f%1").arg(i), 8192);
    const QString folder = home.defaults().folder();

    // What lay beside the settings at each write: file name → contents.
    QList<QHash<QString, QByteArray>> states;
    {
        ManualClock clock;
        AppModelEnvironment env = AppModel::realEnvironment(home.defaults());
        env.clock = &clock;
        AppModel model(env);
        QCOMPARE(model.addCustomFolder(QStringLiteral("~/work/cache")), std::nullopt);
        g_afterSettingsWrite = [&] {
            QHash<QString, QByteArray> state;
            for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                if (name == QLatin1String("defaults.plist") || name.endsWith(QLatin1String(".journal")))
                    state.insert(name, TestHome::contents(folder + '/' + name));
            states.append(state);
        };
        bool done = false;
        [](AppModel& m, QString id, bool& finished) -> QCoro::Task<> {
            co_await m.clean(id, true);
            finished = true;
        }(model, QStringLiteral("custom:") + home("work/cache"), done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        g_afterSettingsWrite = nullptr;
        QCOMPARE(model.history().size(), 1);
        QVERIFY(model.history().first().freed >= 40 * 8192);
        QCOMPARE(model.totalFreedAllTime(), kEarlier + model.history().first().freed);
    }
    QVERIFY2(states.size() >= 2, "the clearing was not saved while it ran and at its end");

    for (qsizetype i = 0; i < states.size(); ++i) {
        // Started from what a kill right after this write leaves.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (name == QLatin1String("defaults.plist") || name.endsWith(QLatin1String(".journal")))
                QVERIFY(QFile::remove(folder + '/' + name));
        for (auto it = states[i].cbegin(); it != states[i].cend(); ++it)
            home.writeText(QDir(home.path()).relativeFilePath(folder + '/' + it.key()), it.value());
        home.restartDefaults();
        qint64 recorded = 0;
        qint64 total = 0;
        {
            ManualClock clock;
            AppModelEnvironment env = AppModel::realEnvironment(home.defaults());
            env.clock = &clock;
            AppModel model(env);
            for (const CleanRecord& r : model.history())
                recorded += r.freed;
            total = model.totalFreedAllTime();
        }
        QVERIFY2(total == kEarlier + recorded,
                 qPrintable(QStringLiteral("after write %1 of %2: total %3, earlier %4 + records %5")
                                .arg(i + 1)
                                .arg(states.size())
                                .arg(total)
                                .arg(kEarlier)
                                .arg(recorded)));
        // As stored for the start after that one.
        home.restartDefaults();
        QCOMPARE(CleanHistoryStore::load(home.defaults()).total, total);
    }
}

QTEST_GUILESS_MAIN(tst_HistorySavedTogether)
#include "tst_HistorySavedTogether.moc"
