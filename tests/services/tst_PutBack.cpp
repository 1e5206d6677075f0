// Put Back away from the main thread: the model goes on answering while the items move, tells how
// far it is, stops before the next item when told to or at a quit, leaves the record listing what
// is still in the Trash and the total what the records hold, and keeps the items whose Trash
// can't be reached.
#include "AppModelFakes.h"

#include "platform/Trash.h"
#include "services/CleanHistoryStore.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QtTest>

#include <climits>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A fixture whose put-back waits at a turnstile before each item; the items are files in the
// home's Trash folder.
struct HeldPutBack {
    ModelFixture f;
    std::shared_ptr<Turnstile> gate = f.putBackGate = std::make_shared<Turnstile>();
    QList<TrashedItem> items;
    qint64 itemBytes = 0;
    static constexpr qint64 kEarlier = 1'000'000;

    explicit HeldPutBack(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("item%1").arg(i);
            const QString inTrash = f.home.writeFile(QStringLiteral(".local/share/Trash/files/") + name, 4096);
            items.append({f.home(QStringLiteral("work/cache/") + name), inTrash});
            itemBytes = TestHome::allocated(inTrash);
        }
    }
    std::unique_ptr<AppModel> makeModel() { return f.makeModel(); }
    // A model holding the record of those items, freeing what they take, after earlier cleanups.
    std::unique_ptr<AppModel> modelWithRecord()
    {
        auto model = makeModel();
        model->setTotalFreedAllTime(kEarlier);
        model->recordExternalDeletion(QStringLiteral("Caches"), itemBytes * items.size(), items);
        return model;
    }
    QStringList journals() const { return QDir(f.home(".config/dustlet")).entryList({"*.journal"}, QDir::Files); }
};

} // namespace

class tst_PutBack : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The model answers while the items move, shows how far it is, runs one put-back at a time,
    // and stops before the next item when told to: the rest keeps its Put Back, and a second
    // Put Back brings it back.
    void runsAwayFromTheMainThreadAndStops()
    {
        HeldPutBack h(5);
        auto model = h.modelWithRecord();
        const CleanRecord record = model->history().first();
        QSignalSpy progressed(model.get(), &AppModel::putBackChanged);

        QCoro::Task<> running = model->restore(record);
        // Back at once: the items wait for the turnstile on another thread.
        QVERIFY(model->isPuttingBack());
        QCOMPARE(model->putBackProgress()->items, 5);
        QCOMPARE(model->putBackProgress()->back, 0);
        QCOMPARE(model->putBackProgress()->name, QStringLiteral("Caches"));
        QCoro::waitFor(model->restore(record)); // one at a time: a second one does nothing
        QCOMPARE(h.journals().size(), 1);

        h.gate->let(2);
        QTRY_COMPARE(model->putBackProgress()->back, 2);
        QCOMPARE(model->putBackProgress()->bytes, 2 * h.itemBytes);
        QVERIFY(progressed.size() >= 2);
        QVERIFY(QFileInfo::exists(h.items[1].original));
        QTRY_COMPARE(h.gate->reached(), 3);
        model->stopPutBack();
        h.gate->let(1); // the item on its way still moves; none after it
        QTRY_VERIFY(!model->isPuttingBack());
        QCOMPARE(h.gate->reached(), 3);

        const CleanRecord after = model->history().first();
        QCOMPARE(after.items, std::optional<QList<TrashedItem>>(h.items.mid(3)));
        QCOMPARE(after.freed, 2 * h.itemBytes);
        QVERIFY(!after.restored);
        QCOMPARE(model->totalFreedAllTime(), h.kEarlier + 2 * h.itemBytes);
        QCOMPARE(model->statusMessage(), std::optional<QString>("Stopped putting back Caches: 3 of 5 items are back"));
        QVERIFY(!model->statusIsFailure());
        const CleanHistoryStore::Loaded stored = CleanHistoryStore::load(h.f.home.defaults());
        QCOMPARE(stored.history.first(), after);
        QCOMPARE(stored.total, model->totalFreedAllTime());
        QVERIFY(h.journals().isEmpty());

        h.gate->let(INT_MAX);
        QCoro::waitFor(model->restore(model->history().first()));
        QCOMPARE(model->history().first().restored, std::optional<bool>(true));
        QCOMPARE(model->totalFreedAllTime(), h.kEarlier);
        for (const TrashedItem& item : std::as_const(h.items))
            QVERIFY(QFileInfo::exists(item.original) && !QFileInfo::exists(item.trashPath));
        QCOMPARE(model->statusMessage(), std::optional<QString>("Restored Caches"));
    }

    // A quit stops the put-back before its next item and saves what went back, when the put-back
    // ends within the quit's wait; one that does not (its item stuck on the way) has its record
    // saved as it stands and its journal left, and the next start takes out what moved after.
    // Either way the records list what is in the Trash and the total is what they hold.
    void aQuitStopsItAndSavesWhatWentBack_data()
    {
        QTest::addColumn<bool>("endsInTime");
        QTest::newRow("ends within the wait") << true;
        QTest::newRow("stuck past the wait") << false;
    }
    void aQuitStopsItAndSavesWhatWentBack()
    {
        QFETCH(bool, endsInTime);
        HeldPutBack h(5);
        {
            auto model = h.modelWithRecord();
            QCoro::Task<> running = model->restore(model->history().first());
            h.gate->let(2);
            QTRY_COMPARE(h.gate->reached(), 3);
            if (endsInTime)
                QTimer::singleShot(50, model.get(), [&h] { h.gate->let(1); });
            model->finishClearings(endsInTime ? 10s : 200ms);
            QVERIFY(!model->isPuttingBack());
            const CleanHistoryStore::Loaded stored = CleanHistoryStore::load(h.f.home.defaults());
            const int back = endsInTime ? 3 : 2;
            QCOMPARE(stored.history.first().items, std::optional<QList<TrashedItem>>(h.items.mid(back)));
            QCOMPARE(stored.history.first().freed, (5 - back) * h.itemBytes);
            QCOMPARE(stored.total, h.kEarlier + (5 - back) * h.itemBytes);
            QCOMPARE(h.journals().size(), endsInTime ? 0 : 1);
            // The stuck item moves after the save, as it may before the process ends.
            h.gate->let(1);
            QTRY_VERIFY(QFileInfo::exists(h.items[2].original));
            QTest::qWait(50); // the put-back ends at the stop
            QCOMPARE(h.gate->reached(), 3);
        }
        auto restarted = h.makeModel();
        QCOMPARE(restarted->history().first().items, std::optional<QList<TrashedItem>>(h.items.mid(3)));
        QCOMPARE(restarted->history().first().freed, 2 * h.itemBytes);
        QCOMPARE(restarted->totalFreedAllTime(), h.kEarlier + 2 * h.itemBytes);
        QVERIFY(h.journals().isEmpty());
        QCOMPARE(CleanHistoryStore::load(h.f.home.defaults()).total, h.kEarlier + 2 * h.itemBytes);
    }

    // An item whose Trash is on a drive that is not there (its folder renamed away, as an unplugged
    // drive leaves its mount point) stays in the record with its Put Back, and the status line
    // says why; with the drive back, Put Back brings it home.
    void aTrashOutOfReachKeepsItsItems()
    {
        ModelFixture f;
        const QString uid = QString::number(::geteuid());
        QList<TrashedItem> items;
        for (const QString& name : QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}) {
            const QString slot = f.home.writeFile("drive/.Trash-" + uid + "/files/" + name, 8192);
            f.home.writeText("drive/.Trash-" + uid + "/info/" + name + ".trashinfo",
                             "[Trash Info]\nPath=photos/" + name.toUtf8() + "\nDeletionDate=2026-01-01T00:00:00\n");
            items.append({f.home("drive/photos/" + name), slot});
        }
        const qint64 bytes = 2 * TestHome::allocated(items[0].trashPath);
        AppModelEnvironment env = f.environment();
        env.putBack = [](const QString& from, const QString& to, const Trash::BeforeMove& before) {
            return Trash::putBack(from, to, before);
        };
        AppModel model(env);
        model.setTotalFreedAllTime(500'000);
        model.recordExternalDeletion(QStringLiteral("Photos"), bytes, items);
        const CleanRecord record = model.history().first();

        QVERIFY(QDir().rename(f.home("drive"), f.home("drive-away")));
        QCoro::waitFor(model.restore(record));
        QCOMPARE(model.history().first(), record);
        QCOMPARE(CleanHistoryStore::load(f.home.defaults()).history.first(), record);
        QCOMPARE(model.totalFreedAllTime(), 500'000 + bytes);
        QCOMPARE(model.statusMessage(),
                 std::optional<QString>("Couldn't put back Photos: ~/drive/photos/a.jpg: its Trash is not there; is "
                                        "its drive connected?"));
        QVERIFY(model.statusIsFailure());

        QVERIFY(QDir().rename(f.home("drive-away"), f.home("drive")));
        QCoro::waitFor(model.restore(model.history().first()));
        QCOMPARE(model.history().first().restored, std::optional<bool>(true));
        QCOMPARE(model.totalFreedAllTime(), 500'000);
        QVERIFY(QFileInfo::exists(items[0].original) && QFileInfo::exists(items[1].original));
    }
};

QTEST_GUILESS_MAIN(tst_PutBack)
#include "tst_PutBack.moc"
