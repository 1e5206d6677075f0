// The panel in a home laid out like a Debian user's: browser, pip and thumbnail caches in
// ~/.cache, a Firefox profile in ~/.mozilla and keys in ~/.ssh. The panel measures the caches
// where the desktop keeps them, counts each byte once, offers no macOS-only target, and "Clean up"
// clears them to the (test home's) Trash while the profile, the keys and the developer cache stay.
#include "AppModel.h"
#include "DustletApp.h"
#include "RoadKit.h"
#include "TestHome.h"
#include "platform/HostPlatform.h"
#include "views/panel/ConfirmWindowView.h"
#include "views/panel/MenuBarExtra.h"
#include "views/panel/MenuPanelView.h"
#include "views/Windows.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

namespace {
const TargetState* find(const AppModel& model, const QString& id)
{
    for (const TargetState& t : model.targets())
        if (t.target.id == id)
            return &t;
    return nullptr;
}

bool exists(const QString& p) { return QFileInfo(p).exists() || QFileInfo(p).isSymLink(); }
} // namespace

class tst_DebianHomeRoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanUpADebianHome()
    {
        if (hostPlatform() == HostPlatform::macOS)
            QSKIP("a desktop home; macOS keeps its caches elsewhere");
        TestHome home;
        QVERIFY(home.isValid());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dustlet-test-bus");
        const auto write = [&](const QString& relative, qint64 bytes) {
            return TestHome::allocated(home.writeFile(relative, bytes));
        };
        const qint64 chrome = write(".cache/google-chrome/Default/Cache/Cache_Data/f_000001", 2 * 1024 * 1024)
                            + write(".cache/google-chrome/Default/Code Cache/js/index", 256 * 1024);
        const qint64 firefox = write(".cache/mozilla/firefox/x.default/cache2/entries/E1", 1024 * 1024);
        const qint64 thumbnails = write(".cache/thumbnails/large/t.png", 128 * 1024);
        write(".cache/pip/http-v2/a/b/blob", 1024 * 1024);
        write(".cache/mozilla/firefox/x.default/startupCache/scriptCache", 64 * 1024);
        home.writeText(".mozilla/firefox/x.default/prefs.js", "user_pref(\"a\", 1);\n");
        write(".mozilla/firefox/x.default/places.sqlite", 512 * 1024);
        home.writeText(".ssh/id_ed25519", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
        home.writeText(".ssh/known_hosts", "host key\n");

        DustletApp app;
        MenuPanelView* panel = launchToPanel(app);
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(app.model().lastScan().has_value(), 20000);

        // The desktop's targets at its places; nothing that only macOS keeps.
        QStringList ids;
        for (const TargetState& t : app.model().targets())
            ids << t.target.id;
        QCOMPARE(ids, (QStringList{"trash", "appcaches", "chrome", "firefox"}));
        QCOMPARE(find(app.model(), "appcaches")->size, std::optional<qint64>(thumbnails));
        QCOMPARE(find(app.model(), "chrome")->size, std::optional<qint64>(chrome));
        QCOMPARE(find(app.model(), "firefox")->size, std::optional<qint64>(firefox));
        QCOMPARE(find(app.model(), "trash")->size, std::optional<qint64>(0));
        QCOMPARE(app.model().totalReclaimable(), thumbnails + chrome + firefox);

        QTRY_VERIFY(panel->cleanUpButton()->isEnabled());
        QTest::mouseClick(panel->cleanUpButton(), Qt::LeftButton);
        QWidget* confirm = app.windows().window("confirm");
        QVERIFY(confirm);
        auto* view = confirm->findChild<ConfirmWindowView*>();
        QVERIFY(view && view->sheet());
        QVERIFY(QTest::qWaitForWindowActive(confirm));
        QTest::keyClick(view->sheet(), Qt::Key_Return);
        QTRY_VERIFY(!app.windows().isOpen("confirm"));
        QTRY_VERIFY_WITH_TIMEOUT(!app.model().isCleaningAll() && panel->statusText().has_value(), 20000);

        // The caches went to the Trash, their folders stay.
        QVERIFY(!exists(home(".cache/google-chrome/Default")));
        QVERIFY(!exists(home(".cache/mozilla/firefox/x.default/cache2/entries")));
        QVERIFY(!exists(home(".cache/thumbnails")));
        QVERIFY(QFileInfo(home(".cache")).isDir());
        QVERIFY(QFileInfo(home(".cache/mozilla/firefox/x.default/cache2")).isDir());
        QVERIFY(!QDir(home(".local/share/Trash/files")).isEmpty());
        QCOMPARE(app.model().history().size(), 3);
        for (const CleanRecord& r : app.model().history())
            QVERIFY(r.trashed && r.items && !r.items->isEmpty());
        // The profile, the keys and the developer cache (not listed without developer mode) stay.
        QVERIFY(exists(home(".mozilla/firefox/x.default/prefs.js")));
        QVERIFY(exists(home(".mozilla/firefox/x.default/places.sqlite")));
        QVERIFY(exists(home(".ssh/id_ed25519")));
        QVERIFY(exists(home(".ssh/known_hosts")));
        QVERIFY(exists(home(".cache/pip/http-v2/a/b/blob")));
        QVERIFY(exists(home(".cache/mozilla/firefox/x.default/startupCache/scriptCache")));

        // The rows show what is left, the Trash what went into it.
        QCOMPARE(find(app.model(), "appcaches")->size, std::optional<qint64>(0));
        QCOMPARE(find(app.model(), "chrome")->size, std::optional<qint64>(0));
        QCOMPARE(find(app.model(), "firefox")->size, std::optional<qint64>(0));
        QVERIFY(find(app.model(), "trash")->size.value_or(0) >= thumbnails + chrome + firefox);
        QCOMPARE(app.model().totalReclaimable(), *find(app.model(), "trash")->size);
    }
};

QTEST_MAIN(tst_DebianHomeRoad)
#include "tst_DebianHomeRoad.moc"
