// The model with the real measuring, clearing and Trash services in a temporary home: a custom
// folder is added, measured, cleared to the Trash and put back from the history.
#include "AppModel.h"
#include "TestHome.h"
#include "models/DiskInfo.h"
#include "platform/Clock.h"
#include "platform/Trash.h"
#include "platform/UserDefaults.h"
#include "services/CleanHistoryStore.h"

#include <QCoro/QCoroTask>
#include <QDirIterator>
#include <QFileInfo>
#include <QtTest>

namespace {

// The model with the real services over a home, on a clock of its own.
struct RealModel {
    ManualClock clock;
    AppModel model;
    explicit RealModel(TestHome& home) : model(environment(home, clock)) {}
    static AppModelEnvironment environment(TestHome& home, ManualClock& clock)
    {
        AppModelEnvironment env = AppModel::realEnvironment(home.defaults());
        env.clock = &clock;
        return env;
    }
};

// Clears one target to the Trash through the model and waits for its end (its record is made).
bool cleanToTrash(AppModel& model, const QString& id)
{
    bool done = false;
    [](AppModel& m, QString target, bool& finished) -> QCoro::Task<> {
        co_await m.clean(target, true);
        finished = true;
    }(model, id, done);
    QDeadlineTimer deadline(30000);
    while (!done && !deadline.hasExpired())
        QTest::qWait(10);
    return done;
}

} // namespace

class tst_AppModelWithServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addCleanAndPutBack();
    void commandFallbackToTheTrashCanBePutBack();
    void putBackDropsWhatLeftTheTrash();
};

void tst_AppModelWithServices::addCleanAndPutBack()
{
    TestHome home;
    QVERIFY(home.isValid());
    RealModel real(home);
    AppModel& model = real.model;
    QVERIFY(model.disk().total > 0);

    const QString a = home.writeFile(QStringLiteral("work/cache/a.bin"), 64 * 1024);
    const QString b = home.writeFile(QStringLiteral("work/cache/sub/b.bin"), 128 * 1024);
    const qint64 allocated = TestHome::allocated(a) + TestHome::allocated(b);
    QCOMPARE(model.addCustomFolder(QStringLiteral("~/work/cache")), std::nullopt);
    const QString id = QStringLiteral("custom:") + home("work/cache");
    QTRY_VERIFY(!model.targets().isEmpty() && model.targets().last().size.has_value());
    QVERIFY(model.targets().last().size.value() >= allocated);

    model.requestClean(id);
    QCOMPARE(model.pendingClean()->items.first().label, home("work/cache"));
    model.confirmPending(false);
    QTRY_VERIFY(model.statusMessage().has_value());
    QVERIFY2(model.statusMessage()->startsWith(QStringLiteral("Freed ")), qPrintable(*model.statusMessage()));
    QVERIFY(!QFileInfo::exists(a));
    QVERIFY(!QFileInfo::exists(home("work/cache/sub")));
    QVERIFY(QFileInfo(home("work/cache")).isDir()); // the folder itself stays
    QCOMPARE(model.targets().last().size, std::optional<qint64>(0));
    QCOMPARE(model.history().size(), 1);
    const CleanRecord record = model.history().first();
    QVERIFY(record.trashed);
    QVERIFY(record.items && record.items->size() == 2);
    for (const TrashedItem& item : *record.items)
        QVERIFY2(Trash::isInTrash(item.trashPath), qPrintable(item.trashPath));

    QCoro::waitFor(model.restore(model.history().first()));
    QVERIFY(QFileInfo(a).isFile());
    QVERIFY(QFileInfo(b).isFile());
    QCOMPARE(model.history().first().restored, std::optional<bool>(true));
    QCOMPARE(model.statusMessage(), std::optional<QString>(QStringLiteral("Restored cache")));
    QCOMPARE(CleanHistoryStore::load(home.defaults()).total, qint64(0));
    // Nothing of it is left in the Trash, records included.
    for (const TrashedItem& item : *record.items)
        QVERIFY(!QFileInfo::exists(item.trashPath));
    QDirIterator info(home(".local/share/Trash/info"), QDir::Files);
    QVERIFY(!info.hasNext());
}

// "Yarn cache" without yarn: the shell finds no command (status 127), the fallback moves the cache
// folder's contents to the Trash, and the record is a Trash record with those items, which the
// history puts back. What a command deletes itself stays a record without items.
void tst_AppModelWithServices::commandFallbackToTheTrashCanBePutBack()
{
    TestHome home;
    QVERIFY(home.isValid());
    home.fakeCommand("yarn", "exit 127"); // as the shell answers for a command it cannot find
    const QString blob = home.writeFile(QStringLiteral(".cache/yarn/v6/npm-left-pad/blob"), 256 * 1024);
    const QString meta = home.writeFile(QStringLiteral(".cache/yarn/v6/.tmp/meta"), 4096);
    const qint64 size = TestHome::allocated(blob) + TestHome::allocated(meta);
    RealModel real(home);
    AppModel& model = real.model;
    model.settings().setDeveloperMode(true);
    model.rebuildTargets();
    QVERIFY(model.targets().end()
            != std::find_if(model.targets().begin(), model.targets().end(),
                            [](const TargetState& t) { return t.id() == QLatin1String("yarn"); }));

    QVERIFY(cleanToTrash(model, QStringLiteral("yarn")));
    QVERIFY(!QFileInfo::exists(blob));
    QCOMPARE(model.history().size(), 1);
    const CleanRecord record = model.history().first();
    QCOMPARE(record.targetName, QStringLiteral("Yarn cache"));
    QVERIFY(record.trashed);
    QVERIFY(record.items && record.items->size() == 1);
    QCOMPARE(record.items->first().original, home(".cache/yarn/v6"));
    QVERIFY(Trash::isInTrash(record.items->first().trashPath));
    QCOMPARE(record.freed, size);
    QCOMPARE(CleanHistoryStore::load(home.defaults()).history.first(), record);

    QCoro::waitFor(model.restore(record));
    QVERIFY(QFileInfo(blob).isFile() && QFileInfo(meta).isFile());
    QCOMPARE(model.history().first().restored, std::optional<bool>(true));
    QCOMPARE(model.statusMessage(), std::optional<QString>(QStringLiteral("Restored Yarn cache")));
    QCOMPARE(CleanHistoryStore::load(home.defaults()).total, qint64(0));

    // yarn itself clears its cache: nothing went to the Trash, nothing can be put back.
    home.fakeCommand("yarn", "rm -rf \"$HOME/.cache/yarn/v6\"; exit 0");
    QVERIFY(cleanToTrash(model, QStringLiteral("yarn")));
    QVERIFY(!QFileInfo::exists(blob));
    QCOMPARE(model.history().size(), 2);
    QVERIFY(!model.history().first().trashed);
    QVERIFY(!model.history().first().items);
    QCOMPARE(model.history().first().freed, size);
}

// The user emptied one of a cleanup's items from the Trash: a put-back brings back the rest, says
// that the item is no longer there, and the record keeps no item it cannot put back (no Put Back
// is left on it) and only the bytes that did not come back, as does the all-time total.
void tst_AppModelWithServices::putBackDropsWhatLeftTheTrash()
{
    TestHome home;
    QVERIFY(home.isValid());
    RealModel real(home);
    AppModel& model = real.model;
    const QString kept = home.writeFile(QStringLiteral("work/cache/kept.bin"), 64 * 1024);
    const QString emptied = home.writeFile(QStringLiteral("work/cache/emptied.bin"), 128 * 1024);
    const qint64 keptSize = TestHome::allocated(kept);
    const qint64 emptiedSize = TestHome::allocated(emptied);
    QCOMPARE(model.addCustomFolder(QStringLiteral("~/work/cache")), std::nullopt);
    QVERIFY(cleanToTrash(model, QStringLiteral("custom:") + home("work/cache")));
    QCOMPARE(model.history().size(), 1);
    const CleanRecord record = model.history().first();
    QVERIFY(record.items && record.items->size() == 2);
    QCOMPARE(record.freed, keptSize + emptiedSize);
    QCOMPARE(model.totalFreedAllTime(), keptSize + emptiedSize);

    // Emptied from the Trash by the user (its record there with it).
    QString emptiedInTrash;
    for (const TrashedItem& item : *record.items)
        if (item.original == emptied)
            emptiedInTrash = item.trashPath;
    QVERIFY(QFile::remove(emptiedInTrash));
    QVERIFY(QFile::remove(QFileInfo(emptiedInTrash).absolutePath() + "/../info/" + QFileInfo(emptiedInTrash).fileName()
                          + ".trashinfo"));

    QCoro::waitFor(model.restore(model.history().first()));
    QVERIFY(QFileInfo(kept).isFile());
    QVERIFY(!QFileInfo::exists(emptied));
    QCOMPARE(model.statusMessage(),
             std::optional<QString>("Put back 1 of 2 items of cache; the rest is no longer in the Trash"));
    const CleanRecord after = model.history().first();
    QCOMPARE(after.items, std::nullopt);
    QCOMPARE(after.freed, emptiedSize);
    QCOMPARE(model.totalFreedAllTime(), emptiedSize);
    const CleanHistoryStore::Loaded stored = CleanHistoryStore::load(home.defaults());
    QCOMPARE(stored.history.first(), after);
    QCOMPARE(stored.total, emptiedSize);

    // Nothing is offered again: a second put-back changes nothing.
    model.setStatusMessage(std::nullopt);
    QCoro::waitFor(model.restore(model.history().first()));
    QCOMPARE(model.history().first(), after);
    QVERIFY(!model.statusMessage());
}

QTEST_GUILESS_MAIN(tst_AppModelWithServices)
#include "tst_AppModelWithServices.moc"
