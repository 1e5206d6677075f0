#include "../../services/AppModelFakes.h"
#include "DiskMapFakes.h"
#include "platform/MountedVolumes.h"
#include "platform/RawPath.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileManagerShell.h"
#include "views/components/ElidedLabel.h"
#include "views/diskmap/DiskMapCanvas.h"
#include "views/diskmap/DiskMapSideList.h"
#include "views/diskmap/DiskMapStartScreen.h"
#include "views/diskmap/DiskMapStyle.h"
#include "views/diskmap/DiskMapView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

namespace {

const QDateTime kNow(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

struct ViewFixture {
    ModelFixture app;
    ScriptedScans scans;
    std::unique_ptr<AppModel> appModel = app.makeModel();
    std::unique_ptr<DiskMapView> view;

    ViewFixture()
    {
        view = std::make_unique<DiskMapView>(*appModel, scans.environment(&app.home.defaults()));
        view->setNow([] { return kNow; });
        view->resize(900, 600);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    ~ViewFixture() { view.reset(); }
    DiskMapModel& model() const { return view->model(); }
    QString home(const QString& rel = {}) const { return rel.isEmpty() ? app.home.path() : app.home(rel); }

    // Scans `path` and ends the scan with `tree` (by scan number `index`).
    void map(const QString& path, const DiskNode& tree, int index = 0)
    {
        model().scan(path);
        scans.waitForCall(index);
        scans.finish(index, tree);
        QTRY_VERIFY(!model().isScanning());
        settle();
    }
    template <typename T>
    T* child(const char* name) const
    {
        return view->findChild<T*>(QString::fromLatin1(name));
    }
};

QStringList actionTexts(const QMenu& menu)
{
    QStringList out;
    for (QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("—") : a->text() + (a->isEnabled() ? "" : " (off)"));
    return out;
}

QPoint centreOf(DiskMapCanvas* canvas, int tile) { return canvas->tiles().at(tile).rect.center().toPoint(); }

// A live folder large enough to be drawn aside: a folder `x` as large again, a small folder `s`
// of three files, and dated video files.
struct LargeFolder {
    DiskNode x, s;
    QList<DiskNode> kids, files;
};
LargeFolder largeFolder(const QString& r)
{
    const qsizetype n = DiskMapCanvas::kDrawnAside + 1;
    LargeFolder out;
    QList<DiskNode> inX;
    for (qsizetype i = 0; i < n; ++i)
        inX << fileNode(r + "/x/f" + QString::number(i), 4096);
    out.x = folderNode(r + "/x", inX);
    out.s = folderNode(r + "/s",
                       {fileNode(r + "/s/a", 400'000), fileNode(r + "/s/b", 300'000), fileNode(r + "/s/c", 200'000)});
    for (qsizetype i = 0; i < n; ++i)
        out.files << fileNode(r + "/f" + QString::number(i), 2048, FileCategory::video, kNow);
    out.kids = QList<DiskNode>{out.x, out.s} + out.files;
    return out;
}

QStringList sortedIds(QStringList ids)
{
    ids.sort();
    return ids;
}

// The items the map shows, and the children of the folder shown.
QStringList shownIds(DiskMapCanvas* canvas)
{
    QStringList out;
    for (const Treemap::Tile& t : canvas->tiles())
        out << t.node.id();
    return sortedIds(out);
}
QStringList currentIds(const DiskMapModel& model) { return sortedIds(idsOf(model.currentChildren().toList())); }

// What the map answers pointing at a grid of places that is no child of the folder shown.
QStringList strayHits(DiskMapCanvas* canvas, const DiskMapModel& model)
{
    const QStringList kids = currentIds(model);
    QStringList out;
    constexpr int kSteps = 30;
    for (int gx = 0; gx < kSteps; ++gx)
        for (int gy = 0; gy < kSteps; ++gy) {
            canvas->hoverAt(QPointF((gx + 0.5) * canvas->width() / kSteps, (gy + 0.5) * canvas->height() / kSteps));
            if (canvas->hovered() && !kids.contains(canvas->hovered()->id()) && !out.contains(canvas->hovered()->id()))
                out << canvas->hovered()->id();
        }
    return out;
}

// Where the map shows the first file among the tiles on screen.
QPoint firstFileCentre(DiskMapCanvas* canvas)
{
    for (const Treemap::Tile& t : canvas->tiles())
        if (!t.node.isDirectory())
            return t.rect.center().toPoint();
    return {};
}

// The window with its pictures made aside on a pool the test holds.
struct HeldMapFixture : ViewFixture {
    HeldPool held;
    DiskMapCanvas* canvas = view->canvas();

    HeldMapFixture() { canvas->setPicturePool(&held.pool); }
    ~HeldMapFixture() { view.reset(); }
    // Starts scanning `path`; the large folder the test hands over to it.
    LargeFolder scanLarge(const QString& path)
    {
        model().scan(path);
        scans.waitForCall(0);
        return largeFolder(path);
    }
};

} // namespace

class tst_DiskMapView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Layout lengths are given for a 13-pixel body.
        QFont f = QApplication::font();
        f.setPixelSize(13);
        QApplication::setFont(f);
        FileManagerShell::setHandlerForTesting([](FileManagerShell::Action, const QString&) {});
    }

    void ageColours_data()
    {
        QTest::addColumn<int>("secondsAgo"); // INT_MIN: no date
        QTest::addColumn<double>("hue"); // -1: grey
        QTest::newRow("now") << 0 << 0.33;
        QTest::newRow("half a year") << int(182.5 * 86400) << 0.165;
        QTest::newRow("a year") << 365 * 86400 << 0.0;
        QTest::newRow("older") << 800 * 86400 << 0.0;
        QTest::newRow("future") << -86400 << 0.33;
        QTest::newRow("no date") << INT_MIN << -1.0;
    }
    void ageColours()
    {
        QFETCH(int, secondsAgo);
        QFETCH(double, hue);
        const std::optional<QDateTime> date =
            secondsAgo == INT_MIN ? std::nullopt : std::optional<QDateTime>(kNow.addSecs(-secondsAgo));
        const std::optional<double> got = DiskMapStyle::ageHue(date, kNow);
        if (hue < 0) {
            QVERIFY(!got);
            QCOMPARE(DiskMapStyle::ageColor(date, kNow), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
            return;
        }
        QVERIFY(got);
        QVERIFY2(qAbs(*got - hue) < 1e-9, qPrintable(QString::number(*got)));
        const QColor c = DiskMapStyle::ageColor(date, kNow);
        QVERIFY(qAbs(c.hsvSaturationF() - 0.62) < 0.01 && qAbs(c.valueF() - 0.82) < 0.01);
    }

    void coloursAndLegend()
    {
        const DiskNode log = fileNode("/h/a.log", 10, FileCategory::caches, kNow);
        const DiskNode folded = syntheticNode("/h/x", {fileNode("/h/y.mov", 5, FileCategory::video)});
        const QColor grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
        QCOMPARE(DiskMapStyle::color(folded, DiskColorMode::type, kNow), grey);
        QCOMPARE(DiskMapStyle::color(folded, DiskColorMode::age, kNow), grey);
        QCOMPARE(DiskMapStyle::color(log, DiskColorMode::type, kNow),
                 DiskMapStyle::categoryColor(FileCategory::caches));
        // The legend lists each category once, in case order, never the folded node's.
        const QList<DiskNode> kids = {fileNode("/h/b.txt", 90, FileCategory::documents),
                                      fileNode("/h/c.mov", 50, FileCategory::video), log,
                                      fileNode("/h/d.pdf", 5, FileCategory::documents), folded};
        QCOMPARE(DiskMapStyle::presentCategories(kids),
                 (QList<FileCategory>{FileCategory::video, FileCategory::documents, FileCategory::caches}));
        QVERIFY(DiskMapStyle::presentCategories(QList<DiskNode>{folded}).isEmpty());
        QCOMPARE(DiskMapStyle::categoryLabel(FileCategory::caches), QStringLiteral("Caches & logs"));
        QCOMPARE(DiskMapStyle::displayName(folded), QStringLiteral("(smaller items)/"));
        QCOMPARE(DiskMapStyle::displayName(log), QStringLiteral("a.log"));
    }

    // Nodes are told apart by id; the quick look-up must agree with it, equal sizes included.
    void sameNode()
    {
        const DiskNode a = fileNode("/h/a", 4096), b = fileNode("/h/b", 4096);
        const DiskNode folded = syntheticNode("/h/a", {a}), otherFolded = syntheticNode("/h/b", {b});
        const NodeList list(QList<DiskNode>{b, folded, a});
        QCOMPARE(list.indexOf(fileNode("/h/a", 4096), true), 2);
        QCOMPARE(list.indexOf(fileNode("/h/a", 512), true), -1); // another size: not the one shown
        QCOMPARE(list.indexOf(fileNode("/h/a", 512), false), 2);
        QCOMPARE(list.indexOf(syntheticNode("/h/a", {a}), true), 1);
        QCOMPARE(list.indexOf(otherFolded, true), -1);
        QCOMPARE(NodeList(QList<DiskNode>{fileNode("/h/" + RawPath::key("x\xfe"), 1)})
                     .indexOf(fileNode("/h/" + RawPath::key("x\xff"), 1), true),
                 -1);
    }

    void tileGeometry_data()
    {
        QTest::addColumn<QSizeF>("tile");
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("size");
        QTest::addColumn<double>("radius");
        QTest::newRow("54 x 26: no label") << QSizeF(54, 26) << false << false << 5.0;
        QTest::newRow("54.5 x 26.5: name") << QSizeF(54.5, 26.5) << true << false << 5.0;
        QTest::newRow("41 high: size too") << QSizeF(80, 41) << true << true << 5.0;
        QTest::newRow("40 high: no size") << QSizeF(80, 40) << true << false << 5.0;
        QTest::newRow("11 high: radius 3") << QSizeF(80, 11) << false << false << 3.0;
        QTest::newRow("17 high: radius 5") << QSizeF(80, 17) << false << false << 5.0;
    }
    void tileGeometry()
    {
        QFETCH(QSizeF, tile);
        QFETCH(bool, name);
        QFETCH(bool, size);
        QFETCH(double, radius);
        const QRectF painted = DiskMapStyle::paintedRect(QRectF(QPointF(10, 10), tile));
        QCOMPARE(DiskMapStyle::showsName(painted), name);
        QCOMPARE(DiskMapStyle::showsSize(painted), size);
        QCOMPARE(DiskMapStyle::cornerRadius(painted), radius);
    }

    void tooltipPlacementAndShares()
    {
        const QSizeF map(800, 500);
        QCOMPARE(DiskMapStyle::tooltipCenter({10, 200}, map), QPointF(90, 170));
        QCOMPARE(DiskMapStyle::tooltipCenter({795, 40}, map), QPointF(710, 24));
        QCOMPARE(DiskMapStyle::share(10, 0), 0.0);
        QCOMPARE(DiskMapRowDelegate::filledWidth(200, 0.0), 2.0);
        QCOMPARE(DiskMapStyle::sharePercent(0.125), 13);
        QCOMPARE(DiskMapStyle::sharePercent(0.0), 0);
    }

    void startScreenAndStop()
    {
        MountedVolumes::setMountsForTesting(QList<MountedVolumes::Mount>{
            {"/", "/dev/sda2", "ext4", "", true}, {"/media/u/Stick", "/dev/sdc1", "vfat", "", true}});
        ViewFixture f;
        QVERIFY(f.view->isShowingStartScreen());
        QStringList labels;
        for (PresetCard* c : f.view->startScreen()->cards())
            labels << c->text();
        QCOMPARE(labels.first(), QStringLiteral("Home"));
        QCOMPARE(labels.mid(labels.size() - 2), (QStringList{"Stick", "Choose Folder…"}));
        QCOMPARE(labels.count("Whole Disk"), 1); // the start-up disk is never a volume card
        MountedVolumes::setMountsForTesting(std::nullopt);

        // A card starts its scan and the map screen shows at once; Stop before the first child
        // goes back to the start screen.
        QTest::mouseClick(f.view->startScreen()->cards().at(0), Qt::LeftButton);
        QCOMPARE(f.scans.waitForCall(0), f.home());
        QVERIFY(!f.view->isShowingStartScreen());
        QVERIFY(!f.child<QToolButton>("rescanButton")->isEnabled());
        QTest::mouseClick(f.child<QPushButton>("stopButton"), Qt::LeftButton);
        QVERIFY(f.view->isShowingStartScreen());

        // Stopped after a child: the partial map stays, with breadcrumbs, picker and rescan.
        f.model().scan(f.home("p"));
        f.scans.waitForCall(1);
        f.scans.children(1, {fileNode(f.home("p/a"), 100)});
        QTRY_VERIFY(f.model().root());
        QVERIFY(!f.child<QWidget>("modePicker")->isVisible());
        QTest::mouseClick(f.child<QPushButton>("stopButton"), Qt::LeftButton);
        QVERIFY(!f.view->isShowingStartScreen());
        QVERIFY(f.child<QToolButton>("rescanButton")->isEnabled());
        QVERIFY(f.child<QWidget>("modePicker")->isVisible());
        QCOMPARE(f.view->breadcrumbTexts(), QStringList{"~/p"});
    }

    void breadcrumbs()
    {
        ViewFixture f;
        const QString h = f.home();
        const DiskNode sub = folderNode(h + "/Projects/app", {fileNode(h + "/Projects/app/a.c", 10)});
        const DiskNode projects = folderNode(h + "/Projects", {sub});
        f.map(h, folderNode(h, {projects}));
        QCOMPARE(f.view->breadcrumbTexts(), QStringList{"~"});
        f.model().zoom(projects);
        f.model().zoom(sub);
        QCOMPARE(f.view->breadcrumbTexts(), (QStringList{"~", "Projects", "app"}));
        // A crumb squeezed below an ellipsis still shows one, never an empty button.
        QList<QToolButton*> crumbs = f.view->breadcrumbButtons();
        QToolButton* squeezed = crumbs.at(1);
        const QSize wide = squeezed->size();
        squeezed->setMinimumWidth(1);
        squeezed->resize(1, wide.height());
        QResizeEvent resized(squeezed->size(), wide);
        QCoreApplication::sendEvent(squeezed, &resized);
        QCOMPARE(squeezed->text(), QString(QChar(0x2026)));
        // A crumb goes back to its depth.
        QTest::mouseClick(crumbs.at(1), Qt::LeftButton);
        QCOMPARE(f.model().stack().size(), 1);

        // The home folder is written "~" only where it leads the path.
        const QString elsewhere = "/srv" + h;
        f.map(elsewhere, folderNode(elsewhere, {fileNode(elsewhere + "/x", 5)}), 1);
        QCOMPARE(f.view->breadcrumbTexts(), QStringList{elsewhere});
        f.map("/", folderNode("/", {fileNode("/x", 5)}), 2);
        QCOMPARE(f.view->breadcrumbTexts(), QStringList{"/"});
    }

    // Squeezed breadcrumbs: the current folder keeps its width longest; the ancestors give way
    // first, the widest first, none below its least.
    void crumbWidths_data()
    {
        QTest::addColumn<QList<int>>("natural");
        QTest::addColumn<QList<int>>("least");
        QTest::addColumn<int>("room");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("all fit") << QList<int>{50, 80, 60} << QList<int>{10, 10, 10} << 190 << QList<int>{50, 80, 60};
        QTest::newRow("the widest ancestor gives way first")
            << QList<int>{50, 120, 60} << QList<int>{10, 10, 10} << 190 << QList<int>{50, 80, 60};
        QTest::newRow("ancestors share alike")
            << QList<int>{100, 120, 60} << QList<int>{10, 10, 10} << 160 << QList<int>{50, 50, 60};
        QTest::newRow("ancestors at their least before the current folder gives way")
            << QList<int>{100, 120, 200} << QList<int>{15, 15, 15} << 150 << QList<int>{15, 15, 120};
        QTest::newRow("everything at its least")
            << QList<int>{100, 120, 200} << QList<int>{15, 15, 15} << 20 << QList<int>{15, 15, 15};
        QTest::newRow("only the current folder") << QList<int>{200} << QList<int>{15} << 90 << QList<int>{90};
        QTest::newRow("none") << QList<int>{} << QList<int>{} << 90 << QList<int>{};
    }
    void crumbWidths()
    {
        QFETCH(QList<int>, natural);
        QFETCH(QList<int>, least);
        QFETCH(int, room);
        QFETCH(QList<int>, widths);
        QCOMPARE(DiskMapView::crumbWidths(natural, least, room), widths);
    }

    // In a deep folder the current folder's name stays whole while its ancestors are shortened,
    // and the ancestors' "…" stays.
    void deepBreadcrumbKeepsTheCurrentFolder()
    {
        ViewFixture f;
        const QString h = f.home();
        const QStringList names = {"Ein sehr langer Ordnername", "mit noch einem Unterordner", "und noch einer darin",
                                   "Projekte aus dem Jahr 2025", "Der aktuelle Ordner"};
        QList<DiskNode> path;
        QString at = h;
        for (const QString& name : names) {
            at += QLatin1Char('/') + name;
            path << folderNode(at, {});
        }
        DiskNode node = folderNode(at, {fileNode(at + "/a.c", 10)});
        for (qsizetype i = path.size() - 2; i >= 0; --i)
            node = folderNode(path[i].id(), {node});
        DiskNode root = folderNode(h, {node});
        f.map(h, root);
        DiskNode level = root;
        for (qsizetype i = 0; i < names.size(); ++i) {
            level = level.children().first();
            f.model().zoom(level);
        }
        QCOMPARE(f.view->breadcrumbTexts().last(), names.last());
        f.view->resize(f.view->minimumWidth(), f.view->height());
        settle();
        const QList<QToolButton*> crumbs = f.view->breadcrumbButtons();
        QCOMPARE(crumbs.size(), names.size() + 1);
        QCOMPARE(crumbs.last()->text(), names.last());
        int shortened = 0;
        for (qsizetype i = 0; i + 1 < crumbs.size(); ++i)
            shortened += crumbs[i]->text().contains(QChar(0x2026)) ? 1 : 0;
        QVERIFY2(shortened >= 2, qPrintable(f.view->breadcrumbTexts().join(" > ")));
    }

    void clicksAndKeys()
    {
        ViewFixture f;
        const QString r = f.home("m");
        const DiskNode big = folderNode(r + "/big", {fileNode(r + "/big/x", 600), fileNode(r + "/big/y", 100)});
        const DiskNode mid = fileNode(r + "/mid.txt", 300, FileCategory::documents);
        const DiskNode small = fileNode(r + "/small.txt", 100, FileCategory::documents);
        f.map(r, folderNode(r, {big, mid, small}));
        DiskMapCanvas* canvas = f.view->canvas();
        const int layouts = canvas->layoutCount();

        // A single click selects once the double-click time has passed.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, centreOf(canvas, 1));
        QTRY_VERIFY(f.model().selection());
        QCOMPARE(f.model().selection()->id(), mid.id());
        // Hovering and selecting repaint but never lay out again.
        QTest::mouseMove(canvas, centreOf(canvas, 2));
        QTRY_VERIFY(canvas->hovered());
        QCOMPARE(canvas->hovered()->id(), small.id());
        QCOMPARE(canvas->layoutCount(), layouts);

        // Keys: down, up; Return on a file does nothing; on a folder it zooms; left and Escape go up.
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_Down);
        QCOMPARE(f.model().selection()->id(), small.id());
        QTest::keyClick(canvas, Qt::Key_Down);
        QCOMPARE(f.model().selection()->id(), small.id());
        QTest::keyClick(canvas, Qt::Key_Return);
        QVERIFY(f.model().stack().isEmpty());
        QTest::keyClick(canvas, Qt::Key_Up);
        QTest::keyClick(canvas, Qt::Key_Up);
        QCOMPARE(f.model().selection()->id(), big.id());
        QTest::keyClick(canvas, Qt::Key_Return);
        QCOMPARE(idsOf(f.model().stack()), QStringList{big.id()});
        QTest::keyClick(canvas, Qt::Key_Left);
        QVERIFY(f.model().stack().isEmpty());
        f.model().zoom(big);
        QTest::keyClick(canvas, Qt::Key_Escape);
        QVERIFY(f.model().stack().isEmpty());

        // A double click zooms, and the first click of it selects nothing afterwards.
        f.model().setSelection(std::nullopt);
        QTest::mouseDClick(canvas, Qt::LeftButton, {}, centreOf(canvas, 0));
        QCOMPARE(idsOf(f.model().stack()), QStringList{big.id()});
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QVERIFY(!f.model().selection());
        // The detail bar now shows the node that was under the pointer (hovered) until it moves.
        QVERIFY(canvas->layoutCount() > layouts);
    }

    void tinyTilesAreFoundButNotPainted()
    {
        ViewFixture f;
        const QString r = f.home("t");
        f.map(r, folderNode(r, {fileNode(r + "/huge", 1'000'000), fileNode(r + "/sliver", 1)}));
        DiskMapCanvas* canvas = f.view->canvas();
        const QRectF sliver = canvas->tiles().last().rect;
        QVERIFY(DiskMapStyle::paintedRect(sliver).width() <= 0 || DiskMapStyle::paintedRect(sliver).height() <= 0);
        QCOMPARE(canvas->tileIndexAt(sliver.center()), 1);
        canvas->hoverAt(sliver.center());
        QCOMPARE(canvas->hovered()->id(), r + "/sliver");
    }

    void contextMenus()
    {
        ViewFixture f;
        const QString r = f.home("c");
        const DiskNode dir = folderNode(r + "/dir", {fileNode(r + "/dir/a", 50)});
        const DiskNode file = fileNode(r + "/f.txt", 40);
        const DiskNode folded = syntheticNode(dir.id(), {fileNode(r + "/s1", 1)});
        const DiskNode emptyFolded = syntheticNode(dir.id(), {});
        const DiskNode notUtf8 = fileNode(r + "/" + RawPath::key("bad\xff"), 10);
        f.map(r, folderNode(r, {dir, file}));
        const QString reveal = FileManagerShell::revealLabel();
#ifndef Q_OS_MACOS
        QCOMPARE(reveal, QStringLiteral("Show in File Manager"));
#endif
        const auto menuFor = [&](const DiskNode& n) {
            QMenu menu;
            f.view->fillNodeMenu(menu, n);
            return actionTexts(menu);
        };
        QCOMPARE(menuFor(dir), (QStringList{"Zoom In", "—", reveal, "Open", "—", "Move to Trash"}));
        QCOMPARE(menuFor(file), (QStringList{reveal, "Open", "—", "Move to Trash"}));
        QCOMPARE(menuFor(folded), QStringList{"Zoom In"});
        QCOMPARE(menuFor(emptyFolded), QStringList{"Smaller items folded together (off)"});
        // A name that is not the item's own path is never handed to the desktop or the Trash.
        QCOMPARE(menuFor(notUtf8), (QStringList{reveal + " (off)", "Open (off)", "—", "Move to Trash (off)"}));

        // Reveal and Open go to the desktop with the item's path.
        QStringList asked;
        FileManagerShell::setHandlerForTesting(
            [&](FileManagerShell::Action a, const QString& p) { asked << QString::number(int(a)) + ":" + p; });
        QMenu menu;
        f.view->fillNodeMenu(menu, file);
        menu.actions().at(0)->trigger();
        menu.actions().at(1)->trigger();
        QCOMPARE(asked, (QStringList{"0:" + file.path(), "1:" + file.path()}));
        FileManagerShell::setHandlerForTesting([](FileManagerShell::Action, const QString&) {});

        // Over the map the menu is for the hovered tile, even with another node selected.
        f.model().setSelection(file);
        f.view->canvas()->hoverAt(QPointF(centreOf(f.view->canvas(), 0)));
        QCOMPARE(f.view->canvas()->menuTarget()->id(), dir.id());
    }

    void trashDialog()
    {
        ViewFixture f;
        const QString r = f.home("d");
        const DiskNode victim = folderNode(r + "/old stuff", {fileNode(r + "/old stuff/a", 2'000'000)});
        f.map(r, folderNode(r, {victim}));
        QList<Dialogs::ConfirmRequest> asked;
        bool answer = false;
        bool pendingWhileAsked = true;
        Dialogs::setConfirmHandlerForTesting([&](const Dialogs::ConfirmRequest& q) {
            asked << q;
            pendingWhileAsked = pendingWhileAsked && f.view->pendingTrash().has_value();
            return answer;
        });
        // Refused before anyone is asked: the folded node and the home folder.
        f.view->requestTrash(syntheticNode(victim.id(), {fileNode(r + "/q", 1)}));
        f.view->requestTrash(folderNode(f.home(), {}));
        QVERIFY(asked.isEmpty());

        f.view->requestTrash(victim);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].title, QStringLiteral("Move \u201Cold stuff\u201D to the Trash?"));
        QCOMPARE(asked[0].message, QStringLiteral("Frees 2 MB. You can put it back from the Trash."));
        QCOMPARE(asked[0].confirmLabel, QStringLiteral("Move to Trash"));
        QVERIFY(asked[0].destructive);
        QVERIFY(pendingWhileAsked);
        QVERIFY(!f.view->pendingTrash());
        QVERIFY(f.scans.trashed.isEmpty());

        answer = true;
        const int before = f.appModel->history().size();
        f.view->requestTrash(victim);
        QCOMPARE(f.scans.trashed, QStringList{victim.path()});
        QCOMPARE(f.appModel->history().size(), before + 1);
        QCOMPARE(f.scans.waitForCall(1), r); // the same folder scanned again
        Dialogs::setConfirmHandlerForTesting({});
        f.model().stop();
    }

    void afterAMoveAndUnderAMenu()
    {
        ViewFixture f;
        const QString r = f.home("m");
        const DiskNode victim = folderNode(r + "/gone", {fileNode(r + "/gone/a", 3'000'000)});
        const DiskNode kept = fileNode(r + "/kept.bin", 1'000'000);
        f.map(r, folderNode(r, {victim, kept}));
        DiskMapCanvas* canvas = f.view->canvas();
        auto* title = f.child<ElidedLabel>("detailTitle");
        QCOMPARE(canvas->tiles().at(0).node.name(), QStringLiteral("gone"));

        // A menu over a tile hides its tooltip; it is still the menu for that tile.
        const QPoint over = centreOf(canvas, 0);
        canvas->hoverAt(QPointF(over));
        QVERIFY(canvas->hoverPoint());
        // Nothing is selected: a menu can only be the hovered tile's.
        QVERIFY(!f.model().selection());
        const std::optional<DiskNode> target = canvas->menuTarget();
        QVERIFY(target);
        QCOMPARE(target->name(), QStringLiteral("gone"));
        bool tooltipWhileMenu = true;
        bool menuShown = false;
        QTimer::singleShot(0, [&] {
            tooltipWhileMenu = canvas->hoverPoint().has_value();
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menuShown = true;
                popup->close();
            }
        });
        QContextMenuEvent press(QContextMenuEvent::Mouse, over, canvas->mapToGlobal(over));
        QApplication::sendEvent(canvas, &press);
        QVERIFY(!tooltipWhileMenu);
        QVERIFY(menuShown);

        // Moved to the Trash while hovered and selected: neither the detail bar nor the tooltip
        // speaks of it while the folder is scanned again, nor once the new map is in.
        f.model().setSelection(victim);
        Dialogs::setConfirmHandlerForTesting([](const Dialogs::ConfirmRequest&) { return true; });
        f.view->requestTrash(victim);
        Dialogs::setConfirmHandlerForTesting({});
        QCOMPARE(f.scans.trashed, QStringList{victim.path()});
        f.scans.waitForCall(1);
        QVERIFY(!canvas->hovered());
        QVERIFY(!f.view->detailNode() || f.view->detailNode()->name() != QStringLiteral("gone"));
        f.scans.finish(1, folderNode(r, {kept}));
        QTRY_VERIFY(!f.model().isScanning());
        settle();
        QVERIFY(!canvas->hovered());
        QCOMPARE(title->text(), QStringLiteral("~/m"));
    }

    void detailBarAndLegend()
    {
        ViewFixture f;
        const QString h = f.home();
        const DiskNode log = fileNode(h + "/a.log", 400, FileCategory::caches);
        const DiskNode movie = fileNode(h + "/b.mov", 300, FileCategory::video);
        const DiskNode folded = syntheticNode(log.id(), {fileNode(h + "/c", 2), fileNode(h + "/d", 1)});
        f.map(h, folderNode(h, {log, movie, folded}));
        auto* title = f.child<ElidedLabel>("detailTitle");
        auto* path = f.child<ElidedLabel>("detailPath");
        auto* trash = f.child<QToolButton>("trashButton");
        // The root of the scan: title and path line both "~".
        QCOMPARE(title->text(), QStringLiteral("~"));
        QCOMPARE(path->text(), QStringLiteral("~"));
        QVERIFY(!trash->isVisible());
        // Hovered, nothing selected: that node, without buttons.
        f.view->canvas()->hoverAt(QPointF(centreOf(f.view->canvas(), 1)));
        QCOMPARE(title->text(), QStringLiteral("b.mov"));
        QCOMPARE(path->text(), QStringLiteral("~/b.mov"));
        QVERIFY(!trash->isVisible());
        // The folded node: name, size and identifier, no buttons.
        f.model().setSelection(folded);
        QCOMPARE(title->text(), QStringLiteral("(smaller items)"));
        QCOMPARE(path->text(), QStringLiteral("~/a.log#other"));
        QVERIFY(!trash->isVisible());
        f.model().setSelection(log);
        QVERIFY(trash->isVisible() && trash->isEnabled());
        QVERIFY(f.child<QToolButton>("revealButton")->isVisible());

        // Legend and side list follow the folder shown: categories in case order.
        QCOMPARE(f.view->legendCategories(), (QList<FileCategory>{FileCategory::video, FileCategory::caches}));
        QVERIFY(f.view->sideList()->isVisible());
        QCOMPARE(f.view->sideList()->listModel().rowCount(), 3);
        f.view->setColorMode(DiskColorMode::age);
        QVERIFY(f.view->findChild<QWidget*>("legend:age"));
        // A folder whose children are all folded still has the legend row and the list.
        f.model().zoom(folded);
        QVERIFY(f.view->sideList()->isVisible());
        // An empty folder has neither; the canvas takes the width and shows its placeholder.
        f.map(h + "/e", folderNode(h + "/e", {}), 1);
        QVERIFY(!f.view->sideList()->isVisible());
        QVERIFY(f.view->canvas()->tiles().isEmpty());
    }

    void sideListRows()
    {
        ViewFixture f;
        const QString h = f.home("l");
        const DiskNode dir = folderNode(h + "/sub", {fileNode(h + "/sub/x", 100)});
        const DiskNode log = fileNode(h + "/a.log", 700, FileCategory::caches);
        f.map(h, folderNode(h, {log, dir}));
        DiskMapSideList* list = f.view->sideList();
        const DiskMapListModel& rows = list->listModel();
        QCOMPARE(rows.data(rows.index(0), Qt::DisplayRole).toString(), QStringLiteral("a.log"));
        QCOMPARE(rows.data(rows.index(1), Qt::DisplayRole).toString(), QStringLiteral("sub/"));
        QCOMPARE(rows.data(rows.index(0), Qt::AccessibleTextRole).toString(), QStringLiteral("a.log, Caches & logs"));
        QCOMPARE(rows.data(rows.index(1), Qt::AccessibleTextRole).toString(), QStringLiteral("sub, folder"));
        QCOMPARE(rows.data(rows.index(0), Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("700 bytes, 88 percent"));
        QVERIFY(rows.data(rows.index(1), Qt::AccessibleDescriptionRole).toString().endsWith("Double-tap to open"));

        // A click selects, a double click on a folder zooms.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(rows.index(0)).center());
        QCOMPARE(f.model().selection()->id(), log.id());
        QVERIFY(rows.data(rows.index(0), DiskMapListModel::SelectedRole).toBool());
        // As a real double click: a click, then the second press.
        const QPoint second = list->visualRect(rows.index(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(idsOf(f.model().stack()), QStringList{dir.id()});
    }

    // A picture of a large folder is made aside while the user moves to another folder, or the
    // folder shown changes state. When the old picture comes in, the map still answers from the
    // folder shown, and in the end it shows that folder.
    void aPictureOnItsWayGivesWayToTheFolderShown_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("zoom into a small folder") << "zoom";
        QTest::newRow("back from a large folder") << "back";
        QTest::newRow("new scan") << "scan";
        QTest::newRow("stop after more items came") << "stop";
        QTest::newRow("scan end") << "end";
    }
    void aPictureOnItsWayGivesWayToTheFolderShown()
    {
        QFETCH(QString, change);
        HeldMapFixture f;
        DiskMapCanvas* canvas = f.canvas;
        HeldPool& held = f.held;
        const QString r = f.home("live");
        const LargeFolder live = f.scanLarge(r);
        // A few items first, drawn at once, so that the window has laid out the map screen.
        f.scans.children(0, live.kids.mid(1, 3));
        f.scans.drain(0);
        QTRY_COMPARE(f.model().currentChildren().size(), 3);
        QTRY_COMPARE(shownIds(canvas), currentIds(f.model()));
        held.hold();
        f.scans.children(0, QList<DiskNode>{live.kids.first()} + live.kids.mid(4));
        f.scans.drain(0);
        QTRY_COMPARE(f.model().currentChildren().size(), live.kids.size());
        canvas->repaint(); // its picture is asked for, and waits
        const QSize asked = canvas->size();
        if (change == "back") {
            QVERIFY(held.passOne());
            QCoreApplication::processEvents(); // the root's picture is on screen
            f.model().zoom(live.x);
            canvas->repaint(); // the large folder's picture waits
        }

        if (change == "zoom") {
            f.model().zoom(live.s);
        } else if (change == "back") {
            f.model().goTo(0);
        } else if (change == "scan") {
            const QString other = f.home("other");
            f.model().scan(other);
            f.scans.waitForCall(1);
            f.scans.children(1,
                             {fileNode(other + "/a", 300), fileNode(other + "/b", 200), fileNode(other + "/c", 100)});
            f.scans.drain(1);
            QTRY_COMPARE(f.model().currentChildren().size(), 3);
        } else if (change == "stop") {
            QList<DiskNode> more;
            for (int i = 0; i < 4; ++i)
                more << fileNode(r + "/g" + QString::number(i), 8192);
            f.scans.children(0, more);
            f.scans.drain(0);
            QTRY_COMPARE(f.model().currentChildren().size(), live.kids.size() + 4);
            f.model().stop();
        } else if (change == "end") {
            f.scans.finish(0, folderNode(r, {live.x, live.s, syntheticNode(live.files.first().id(), live.files)}));
            QTRY_VERIFY(!f.model().isScanning());
        }
        // The map as large as when the picture was asked for: stopping and the end of a scan
        // change the toolbar, and the user may as well have resized the window.
        QTest::qWait(20);
        f.view->resize(f.view->size() + asked - canvas->size());
        QTRY_COMPARE(canvas->size(), asked);
        canvas->repaint();
        QVERIFY(held.passOne());
        QCoreApplication::processEvents(); // the old picture is in
        QCOMPARE(strayHits(canvas, f.model()), QStringList());

        held.release();
        QTRY_COMPARE(shownIds(canvas), currentIds(f.model()));
        QCOMPARE(strayHits(canvas, f.model()), QStringList());
        f.model().stop();
    }

    // A folder too large to draw at once is drawn aside whenever it is drawn again, also after
    // its scan has stopped or ended; the last picture stays until the new one is in.
    void aLargeFolderIsRedrawnAside_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("redraw");
        QTest::newRow("stopped live root, resized") << "stopped"
                                                    << "resize";
        QTest::newRow("stopped live root, recoloured") << "stopped"
                                                       << "colour";
        QTest::newRow("folded items zoomed into, resized") << "folded"
                                                           << "resize";
        QTest::newRow("folded items zoomed into, recoloured") << "folded"
                                                              << "colour";
    }
    void aLargeFolderIsRedrawnAside()
    {
        QFETCH(QString, folder);
        QFETCH(QString, redraw);
        HeldMapFixture f;
        DiskMapCanvas* canvas = f.canvas;
        HeldPool& held = f.held;
        const QString r = f.home("large");
        const LargeFolder large = f.scanLarge(r);
        if (folder == "stopped") {
            f.scans.children(0, large.kids);
            f.scans.drain(0);
            QTRY_COMPARE(f.model().currentChildren().size(), large.kids.size());
            f.model().stop();
        } else {
            const DiskNode folded = syntheticNode(large.files.first().id(), large.files);
            f.scans.finish(0, folderNode(r, {large.x, large.s, folded}));
            QTRY_VERIFY(!f.model().isScanning());
            f.model().zoom(folded);
        }
        QTRY_COMPARE(shownIds(canvas), currentIds(f.model()));
        // The ids match before the last picture asked for is in (one drawn before the stop may
        // still be on its way): the map is settled first.
        QTRY_VERIFY(canvas->isUpToDate());

        held.hold();
        const int layouts = canvas->layoutCount();
        const QStringList shown = shownIds(canvas);
        const QPoint file = firstFileCentre(canvas);
        const QColor typeColour = canvas->grab().toImage().pixelColor(file);
        if (redraw == "resize")
            f.view->resize(f.view->width() + 60, f.view->height() - 40);
        else
            f.view->setColorMode(DiskColorMode::age);
        QTest::qWait(20);
        canvas->repaint();
        // Nothing laid out or painted here: the last picture stays.
        QCOMPARE(canvas->layoutCount(), layouts);
        QCOMPARE(shownIds(canvas), shown);
        QCOMPARE(canvas->grab().toImage().pixelColor(file), typeColour);

        held.release();
        // Up to date: the picture of the new size or colouring is in, not only some picture.
        QTRY_VERIFY(canvas->isUpToDate());
        if (redraw == "resize") {
            QVERIFY(canvas->layoutCount() > layouts);
            double right = 0, bottom = 0;
            for (const Treemap::Tile& t : canvas->tiles()) {
                right = std::max(right, t.rect.right());
                bottom = std::max(bottom, t.rect.bottom());
            }
            QCOMPARE(qRound(right), canvas->width());
            QCOMPARE(qRound(bottom), canvas->height());
        } else {
            QTRY_VERIFY(canvas->grab().toImage().pixelColor(firstFileCentre(canvas)) != typeColour);
            const QColor ageColour = canvas->grab().toImage().pixelColor(firstFileCentre(canvas));
            QVERIFY2(std::abs(ageColour.hueF() - 0.33) < 0.05, qPrintable(QString::number(ageColour.hueF())));
        }
        QCOMPARE(shownIds(canvas), currentIds(f.model()));
    }

    // The window goes while a picture is on its way or being drawn: no crash, no wait for the
    // whole picture, and the picture is dropped.
    void theMapGoesWhileAPictureIsDrawn_data()
    {
        QTest::addColumn<bool>("drawing");
        QTest::newRow("picture waiting") << false;
        QTest::newRow("picture being drawn") << true;
    }
    void theMapGoesWhileAPictureIsDrawn()
    {
        QFETCH(bool, drawing);
        HeldMapFixture f;
        HeldPool& held = f.held;
        held.hold();
        const QString r = f.home("huge");
        f.model().scan(r);
        f.scans.waitForCall(0);
        QList<DiskNode> nodes;
        for (int i = 0; i < 300'000; ++i)
            nodes << fileNode(r + "/f" + QString::number(i), 4096 + (i % 50) * 512);
        f.scans.children(0, nodes);
        f.scans.drain(0);
        QTRY_COMPARE(f.model().currentChildren().size(), nodes.size());
        f.view->canvas()->repaint();
        if (drawing) {
            held.release();
            QThread::msleep(30); // the picture of 300,000 tiles is under way
        }
        f.model().stop();
        f.view.reset();
        held.release();
        QVERIFY(held.pool.waitForDone(20'000));
        QCoreApplication::processEvents(); // what was handed over finds no canvas
        QTest::qWait(20);
    }

    // A live folder of many items: the list and the map keep up without a widget per item.
    void manyItems()
    {
        ViewFixture f;
        const QString r = f.home("many");
        f.model().scan(r);
        f.scans.waitForCall(0);
        QList<DiskNode> nodes;
        for (int i = 0; i < 30000; ++i)
            nodes << fileNode(r + "/f" + QString::number(i), 4096 + (i % 50) * 512);
        f.scans.children(0, nodes);
        f.scans.drain(0);
        QTRY_COMPARE(f.view->sideList()->listModel().rowCount(), 30000);
        QTRY_COMPARE(f.view->canvas()->tiles().size(), 30000); // drawn aside
        f.model().stop();
    }
};

QTEST_MAIN(tst_DiskMapView)
#include "tst_DiskMapView.moc"
