#include "platform/ui/StatusItem.h"
#include "platform/ui/WindowSystem.h"
#include "views/components/ScreenFit.h"
#include "views/panel/MenuBarExtra.h"

#include <QAccessible>
#include <QPushButton>
#include <QVBoxLayout>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QTest>

#include <cmath>

namespace {

bool findAccessible(QAccessibleInterface* iface, const QString& name, QAccessible::Role role, int depth = 0)
{
    if (!iface || depth > 30)
        return false;
    if (iface->role() == role && iface->text(QAccessible::Name) == name)
        return true;
    for (int i = 0; i < iface->childCount(); ++i)
        if (findAccessible(iface->child(i), name, role, depth + 1))
            return true;
    return false;
}

} // namespace

class tst_MenuBarExtra : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        WindowSystem::setCurrentForTesting(std::nullopt);
        ScreenFit::setFrameMarginsForTesting(std::nullopt);
    }

    void panelPlacement_data()
    {
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QPoint>("at");
        // A 340 × 160 panel on a 1280 × 800 screen.
        QTest::newRow("under an icon in the middle") << QRect(600, 0, 22, 22) << QPoint(441, 26);
        QTest::newRow("kept on screen at the right edge") << QRect(1257, 1, 22, 22) << QPoint(940, 27);
        QTest::newRow("kept on screen at the left edge") << QRect(2, 1, 22, 22) << QPoint(0, 27);
        QTest::newRow("above an icon at the bottom") << QRect(1200, 776, 24, 24) << QPoint(940, 612);
        // A bar at a side: beside it, level with the icon, held inside the area.
        QTest::newRow("beside a bar at the left") << QRect(0, 380, 32, 32) << QPoint(36, 316);
        QTest::newRow("beside a bar at the right") << QRect(1248, 700, 32, 32) << QPoint(904, 636);
    }

    void panelPlacement()
    {
        QFETCH(QRect, icon);
        QFETCH(QPoint, at);
        QCOMPARE(MenuBarExtra::panelPosition(icon, QSize(340, 160), QRect(0, 0, 1280, 800)), at);
    }

    // Where only the place of a click on the icon is known: the bar it lies in, from the screen's
    // edge to where the free area begins, or, where the desktop publishes no free area that leaves
    // the bar out, as deep again as the click is from the edge.
    void barAroundAClick_data()
    {
        QTest::addColumn<QPoint>("click");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("bar");
        const QRect xfce(0, 0, 1600, 1000);
        const QRect plain(0, 0, 1280, 800);
        QTest::newRow("bottom bar left out of the free area")
            << QPoint(1475, 987) << xfce << QRect(0, 0, 1600, 973) << QRect(1462, 973, 27, 27);
        QTest::newRow("top bar left out of the free area")
            << QPoint(1500, 12) << xfce << QRect(0, 27, 1600, 973) << QRect(1487, 0, 27, 27);
        QTest::newRow("top bar, no free area published")
            << QPoint(1200, 15) << plain << plain << QRect(1185, 0, 31, 31);
        QTest::newRow("bottom bar, no free area published")
            << QPoint(640, 790) << plain << plain << QRect(628, 776, 24, 24);
        QTest::newRow("a click at the very edge: a bar of the least depth")
            << QPoint(100, 1) << plain << plain << QRect(88, 0, 24, 24);
        QTest::newRow("right bar left out of the free area")
            << QPoint(1260, 300) << plain << QRect(0, 0, 1240, 800) << QRect(1240, 280, 40, 40);
        QTest::newRow("left bar, far from the top and the bottom")
            << QPoint(10, 400) << plain << plain << QRect(0, 388, 24, 24);
        QTest::newRow("a second screen to the right")
            << QPoint(1300, 10) << QRect(1280, 0, 1024, 768) << QRect(1280, 0, 1024, 768) << QRect(1288, 0, 24, 24);
    }

    void barAroundAClick()
    {
        QFETCH(QPoint, click);
        QFETCH(QRect, screen);
        QFETCH(QRect, available);
        QFETCH(QRect, bar);
        QCOMPARE(MenuBarExtra::barAt(click, screen, available), bar);
    }

    // The click on an icon in a bar at the bottom of 1600 × 1000 (the free area ends at 973):
    // the panel stands above the click, inside the free area, clear of the bar.
    void panelAboveAClickOnABottomBar()
    {
        const QRect screen(0, 0, 1600, 1000);
        const QRect area(0, 0, 1600, 973);
        const QRect bar = MenuBarExtra::barAt(QPoint(1475, 987), screen, area);
        const QSize room = MenuBarExtra::panelRoom(bar, area);
        QCOMPARE(room, QSize(1600, 969));
        const QRect panel(MenuBarExtra::panelPosition(bar, QSize(380, 640), area), QSize(380, 640));
        QVERIFY(area.contains(panel));
        QCOMPARE(panel.bottom(), 968);
        QVERIFY(panel.left() <= 1475 && panel.right() >= 1475);
        QVERIFY(!panel.intersects(bar));
    }

    // The panel above an icon at the bottom keeps standing on it when its content changes its
    // height after it was placed: a content that lays itself out anew for the room it is given
    // (a short screen), or a message under the list coming and going.
    void thePanelKeepsToItsIconWhenItsSizeChanges()
    {
        QLabel* content = nullptr;
        MenuBarExtra extra([&] {
            content = new QLabel(QStringLiteral("panel"));
            content->setFixedSize(300, 500);
            return content;
        });
        QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = ScreenFit::availableArea(screen);
        const QRect icon(area.right() - 40, area.bottom() - 23, 24, 24);
        extra.setIconFrame([icon] { return std::optional<QRect>(icon); });
        extra.show(true);
        Q_EMIT extra.statusItem().clicked();
        QWidget* panel = extra.panel();
        QVERIFY(panel && panel->isVisible() && extra.isPanelAtIcon());
        const int standsAt = panel->geometry().bottom();
        QVERIFY(standsAt < icon.top());
        for (const int height : {320, 600}) {
            content->setFixedSize(300, height);
            QTRY_COMPARE(panel->height(), height);
            QCOMPARE(panel->geometry().bottom(), standsAt);
            QVERIFY(!panel->geometry().intersects(icon));
        }
    }

    void withoutATrayThePanelOpensAsAWindow_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("itemShown");
        // X11 notices a tray that comes up later (a login session still starting its panel): the
        // item is put up all the same. Elsewhere it is not, for the toolkit would only warn that
        // it can't watch for one.
        QTest::newRow("X11") << "xcb" << true;
        QTest::newRow("Wayland") << "wayland" << false;
    }

    void withoutATrayThePanelOpensAsAWindow()
    {
        QFETCH(QString, platform);
        QFETCH(bool, itemShown);
        WindowSystem::setCurrentForTesting(WindowSystem::forPlatform(platform));
        int built = 0;
        int quits = 0;
        MenuBarExtra extra([&] {
            ++built;
            auto* content = new QLabel(QStringLiteral("panel"));
            content->setFixedSize(340, 160);
            return content;
        });
        extra.setQuit([&] { ++quits; });
        extra.setTrayAvailable([] { return false; });
        extra.show(false);
        QVERIFY(extra.isPanelVisible());
        QWidget* panel = extra.panel();
        QVERIFY(panel->isWindow());
        QVERIFY(!(panel->windowFlags() & Qt::FramelessWindowHint));
        QCOMPARE(panel->size(), QSize(340, 160));
        QCOMPARE(built, 1);
        QCOMPARE(extra.panelWindowFrame(), std::optional<QRect>(panel->frameGeometry()));
        QCOMPARE(extra.statusItem().isVisible(), itemShown);

        // With no tray, the window is the program: closing it quits, leaving nothing stranded.
        panel->close();
        QVERIFY(!extra.isPanelVisible());
        QCOMPARE(quits, 1);
        QCOMPARE(extra.panelWindowFrame(), std::nullopt);
    }

    // A panel that lays itself out smaller once it shows (a short screen) still opens in the
    // middle of the free area with its title bar, not where its first, taller size put it.
    void thePanelWindowIsCentredAtTheSizeItTakes()
    {
        ScreenFit::setFrameMarginsForTesting(QMargins(0, 20, 0, 0));
        const QRect area = ScreenFit::availableArea(QGuiApplication::primaryScreen());
        struct Shrinking : QLabel {
            using QLabel::QLabel;
            void showEvent(QShowEvent* event) override
            {
                QLabel::showEvent(event);
                setFixedSize(340, 300);
            }
        };
        MenuBarExtra extra([&] {
            auto* content = new Shrinking(QStringLiteral("panel"));
            content->setFixedSize(340, area.height());
            return content;
        });
        extra.setQuit([] {});
        extra.setTrayAvailable([] { return false; });
        extra.show(false);
        QWidget* panel = extra.panel();
        QVERIFY(panel && panel->isVisible());
        QTRY_COMPARE(panel->height(), 300);
        QTRY_VERIFY(std::abs(ScreenFit::frameGeometry(panel).center().y() - area.center().y()) <= 1);
        QVERIFY(area.contains(ScreenFit::frameGeometry(panel)));
        // Later (the model shown): it stays centred; once the user has moved it, it stays there.
        auto* content = panel->findChild<Shrinking*>();
        content->setFixedSize(340, 500);
        QTRY_COMPARE(panel->height(), 500);
        QTRY_VERIFY(std::abs(ScreenFit::frameGeometry(panel).center().y() - area.center().y()) <= 1);
        ScreenFit::moveFrame(panel, area.topLeft() + QPoint(10, 10));
        QTRY_COMPARE(ScreenFit::frameGeometry(panel).topLeft(), area.topLeft() + QPoint(10, 10));
        content->setFixedSize(340, 400);
        QTRY_COMPARE(panel->height(), 400);
        QCOMPARE(ScreenFit::frameGeometry(panel).topLeft(), area.topLeft() + QPoint(10, 10));
    }

    // A tray that came up after launch takes over: closing the window keeps the program, and
    // the icon's click shows the panel under it.
    void aTrayComingUpLaterTakesOver()
    {
        int quits = 0;
        bool tray = false;
        MenuBarExtra extra([] { return new QLabel(QStringLiteral("panel")); });
        extra.setQuit([&] { ++quits; });
        extra.setTrayAvailable([&] { return tray; });
        extra.setIconFrame([] { return std::optional<QRect>(QRect(700, 0, 24, 24)); });
        extra.show(false);
        QVERIFY(extra.panel()->isWindow());
        tray = true;
        extra.panel()->close();
        QCOMPARE(quits, 0);
        QVERIFY(!extra.isPanelVisible());
        Q_EMIT extra.statusItem().clicked();
        QVERIFY(extra.isPanelVisible());
        QVERIFY(extra.panel()->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(extra.panelWindowFrame(), std::nullopt);
    }

    // Where the desktop places every window, the icon's panel is a normal window with a title bar,
    // which the user can move; the icon and its menu show and hide it, closing it only hides it.
    void whereTheDesktopPlacesWindowsTheIconsPanelIsAWindow()
    {
        WindowSystem::setCurrentForTesting(WindowSystem::forPlatform(QStringLiteral("wayland")));
        int quits = 0;
        MenuBarExtra extra([] { return new QLabel(QStringLiteral("panel")); });
        extra.setQuit([&] { ++quits; });
        extra.setTrayAvailable([] { return true; });
        extra.show(true);
        QVERIFY(!extra.panel());
        Q_EMIT extra.statusItem().clicked();
        QVERIFY(extra.isPanelVisible());
        QWidget* panel = extra.panel();
        QCOMPARE(panel->windowType(), Qt::Window);
        QVERIFY(!(panel->windowFlags() & Qt::FramelessWindowHint));
        QCOMPARE(panel->windowTitle(), QCoreApplication::applicationName());
        QCOMPARE(extra.panelWindow(), panel);
        Q_EMIT extra.statusItem().clicked();
        QVERIFY(!extra.isPanelVisible());
        extra.menu()->actions().constFirst()->trigger();
        QVERIFY(extra.isPanelVisible());
        QCOMPARE(extra.panel(), panel);
        panel->close();
        QVERIFY(!extra.isPanelVisible());
        QCOMPARE(quits, 0);
    }

    // Trays that deliver only a menu still reach the panel and can quit.
    void theIconsMenuOpensThePanelAndQuits()
    {
        int quits = 0;
        MenuBarExtra extra([] { return new QLabel(QStringLiteral("panel")); });
        extra.setQuit([&] { ++quits; });
        extra.setIconFrame([] { return std::optional<QRect>(QRect(700, 0, 24, 24)); });
        extra.show(true);
        QCOMPARE(extra.statusItem().contextMenu(), extra.menu());
        QStringList titles;
        for (QAction* a : extra.menu()->actions())
            if (!a->isSeparator())
                titles << a->text();
        QCOMPARE(titles, (QStringList{"Open Dustlet", "Quit"}));
        extra.menu()->actions().constFirst()->trigger();
        QVERIFY(extra.isPanelVisible());
        QVERIFY(extra.panel()->windowFlags() & Qt::FramelessWindowHint);
        extra.menu()->actions().constLast()->trigger();
        QCOMPARE(quits, 1);
    }

    // A double click is one click: the panel opens and stays open.
    void aDoubleClickOpensOnce()
    {
        MenuBarExtra extra([] { return new QLabel(QStringLiteral("panel")); });
        extra.show(true);
        auto* tray = extra.statusItem().findChild<QSystemTrayIcon*>();
        QVERIFY(tray);
        Q_EMIT tray->activated(QSystemTrayIcon::Trigger);
        Q_EMIT tray->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(extra.isPanelVisible());
        // A tray that reports the double click alone: one click.
        extra.togglePanel();
        QVERIFY(!extra.isPanelVisible());
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 300);
        Q_EMIT tray->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(extra.isPanelVisible());
    }

    void clickTogglesThePanel()
    {
        int built = 0;
        MenuBarExtra extra([&] {
            ++built;
            return new QLabel(QStringLiteral("panel"));
        });
        extra.setIconFrame([] { return std::optional<QRect>(QRect(700, 0, 24, 24)); });
        extra.show(true);
        extra.togglePanel();
        QVERIFY(extra.panel()->isWindow());
        QVERIFY(extra.panel()->windowFlags() & Qt::FramelessWindowHint); // at the icon
        QVERIFY(extra.isPanelAtIcon());
        QVERIFY(extra.isPanelVisible());
        extra.togglePanel();
        QVERIFY(!extra.isPanelVisible());
        QCOMPARE(built, 1);
    }

    // A tray whose icon's place is not known (one that tells no click place, where the pointer
    // can't be asked): not at a guessed corner, but a titled window that the desktop places.
    void withoutAPlaceThePanelIsAWindowTheDesktopPlaces()
    {
        int quits = 0;
        MenuBarExtra extra([] { return new QLabel(QStringLiteral("panel")); });
        extra.setQuit([&] { ++quits; });
        extra.setTrayAvailable([] { return true; });
        extra.setIconFrame([] { return std::optional<QRect>(); });
        extra.show(true);
        Q_EMIT extra.statusItem().clicked();
        QWidget* panel = extra.panel();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->windowType(), Qt::Window);
        QVERIFY(!(panel->windowFlags() & Qt::FramelessWindowHint));
        QCOMPARE(panel->windowTitle(), QCoreApplication::applicationName());
        // With a tray, closing it only hides it; the icon brings it back.
        panel->close();
        QCOMPARE(quits, 0);
        Q_EMIT extra.statusItem().clicked();
        QVERIFY(extra.isPanelVisible());
    }

    // Assistive tools find the panel at the icon among the program's windows, and its controls
    // in it; a popup, which they do not see, would leave them none.
    void thePanelAtTheIconIsInTheAccessibilityTree()
    {
        MenuBarExtra extra([] {
            auto* content = new QWidget;
            auto* layout = new QVBoxLayout(content);
            layout->addWidget(new QPushButton(QStringLiteral("Quit")));
            return content;
        });
        extra.setIconFrame([] { return std::optional<QRect>(QRect(700, 0, 24, 24)); });
        extra.show(true);
        Q_EMIT extra.statusItem().clicked();
        QWidget* panel = extra.panel();
        QVERIFY(panel && panel->isVisible());
        QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
        QVERIFY(app);
        QAccessibleInterface* window = nullptr;
        for (int i = 0; i < app->childCount(); ++i)
            if (app->child(i) && app->child(i)->object() == panel)
                window = app->child(i);
        QVERIFY2(window, "the panel is not among the program's accessible windows");
        QCOMPARE(window->text(QAccessible::Name), QCoreApplication::applicationName());
        QVERIFY(findAccessible(window, QStringLiteral("Quit"), QAccessible::Button));
    }

    // The panel at the icon goes on Escape, on a click outside it, and when another window takes
    // the focus it had; a double click on the icon that opened it does not close it again.
    void thePanelAtTheIconCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("Escape") << "escape" << true;
        QTest::newRow("a click outside") << "outside" << true;
        QTest::newRow("the second click of a double click on the icon") << "icon" << false;
        QTest::newRow("a click inside") << "inside" << false;
        QTest::newRow("another window activated") << "activate" << true;
    }

    void thePanelAtTheIconCloses()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        const QRect icon(700, 0, 24, 24);
        MenuBarExtra extra([] {
            auto* content = new QLabel(QStringLiteral("panel"));
            content->setFixedSize(340, 160);
            return content;
        });
        extra.setIconFrame([icon] { return std::optional<QRect>(icon); });
        extra.show(true);
        Q_EMIT extra.statusItem().clicked();
        QWidget* panel = extra.panel();
        QVERIFY(QTest::qWaitForWindowActive(panel));
        QWidget other;
        if (how == QLatin1String("escape")) {
            QTest::keyClick(panel, Qt::Key_Escape);
        } else if (how == QLatin1String("outside")) {
            QTest::mousePress(panel, Qt::LeftButton, {}, panel->mapFromGlobal(QPoint(100, 500)));
        } else if (how == QLatin1String("icon")) {
            QTest::mousePress(panel, Qt::LeftButton, {}, panel->mapFromGlobal(icon.center()));
        } else if (how == QLatin1String("inside")) {
            QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(10, 10));
        } else {
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
        }
        QCoreApplication::processEvents();
        QCOMPARE(extra.isPanelVisible(), !closes);
    }

    // The tray host going away (a panel restarting or crashing): after a short grace the panel
    // window stands in, as on a desktop without a tray; closing it then would end the program.
    // A host coming back takes over again: the window then only hides on close. A host back
    // within the grace changes nothing.
    void aTrayGoneBringsThePanelWindowAndOneBackTakesOver()
    {
        int quits = 0;
        bool tray = true;
        MenuBarExtra extra([] { return new QLabel(QStringLiteral("panel")); });
        extra.setQuit([&] { ++quits; });
        extra.setTrayAvailable([&] { return tray; });
        extra.show(true);
        QVERIFY(!extra.isPanelVisible());

        tray = false;
        Q_EMIT extra.statusItem().hostedChanged(false);
        tray = true;
        Q_EMIT extra.statusItem().hostedChanged(true);
        QTest::qWait(MenuBarExtra::kTrayGoneGraceMs + 300);
        QVERIFY(!extra.isPanelVisible());

        tray = false;
        Q_EMIT extra.statusItem().hostedChanged(false);
        QVERIFY(!extra.isPanelVisible());
        QTRY_VERIFY_WITH_TIMEOUT(extra.panelWindow(), MenuBarExtra::kTrayGoneGraceMs + 3000);
        QVERIFY(!(extra.panel()->windowFlags() & Qt::FramelessWindowHint));

        tray = true;
        Q_EMIT extra.statusItem().hostedChanged(true);
        extra.panel()->close();
        QCOMPARE(quits, 0);

        // Gone again, and the window closed while it is: that ends the program.
        tray = false;
        Q_EMIT extra.statusItem().hostedChanged(false);
        QTRY_VERIFY_WITH_TIMEOUT(extra.panelWindow(), MenuBarExtra::kTrayGoneGraceMs + 3000);
        extra.panel()->close();
        QCOMPARE(quits, 1);
    }

    // At a fractional pixel ratio the toolkit rounds a window's place and size separately: the
    // panel at the far corner of the free area still ends inside the screen's real pixels. Run
    // again by ctest at scale factors 1.5 and 2.
    void thePanelEndsInsideTheScreenAtAnyScale()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        const qreal ratio = screen->devicePixelRatio();
        const QRect area = ScreenFit::availableArea(screen);
        QVERIFY(screen->availableGeometry().contains(area));
        // The screen's own pixels, as few as its size in the program's coordinates allows.
        const int right = int(std::floor((screen->geometry().right() + 1) * ratio));
        const int bottom = int(std::floor((screen->geometry().bottom() + 1) * ratio));
        const QRect corner(area.right() - 10, area.bottom() - 10, 24, 24);
        for (int w = 300; w < 340; ++w) {
            for (int h = 150; h < 160; ++h) {
                const QPoint at = MenuBarExtra::panelPosition(corner, QSize(w, h), area);
                const int endX = qRound(at.x() * ratio) + qRound(w * ratio);
                const int endY = qRound(at.y() * ratio) + qRound(h * ratio);
                QVERIFY2(endX <= right && endY <= bottom,
                         qPrintable(QStringLiteral("%1×%2 at (%3, %4) ends at (%5, %6), past (%7, %8)")
                                        .arg(w)
                                        .arg(h)
                                        .arg(at.x())
                                        .arg(at.y())
                                        .arg(endX)
                                        .arg(endY)
                                        .arg(right)
                                        .arg(bottom)));
            }
        }
    }
};

QTEST_MAIN(tst_MenuBarExtra)
#include "tst_MenuBarExtra.moc"
