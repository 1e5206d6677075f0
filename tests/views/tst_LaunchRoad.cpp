// The real program's pieces from launch, in a temporary home, on a desktop with a tray, with a
// notification server of the test's own on a private session bus: the icon is never clicked,
// yet the model runs — it measures, keeps its figure current and warns of low space.
#include "AppDelegate.h"
#include "AppModel.h"
#include "DustletApp.h"
#include "FakeNotificationServer.h"
#include "PrivateBus.h"
#include "TestHome.h"
#include "platform/ui/StatusItem.h"
#include "platform/ui/WindowSystem.h"
#include "services/AppSettings.h"
#include "views/components/AppIcon.h"
#include "views/onboarding/OnboardingView.h"
#include "views/panel/MenuBarExtra.h"
#include "views/panel/MenuBarLabel.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

class tst_LaunchRoad : public QObject {
    Q_OBJECT

    PrivateBus m_bus;
    FakeNotificationServer m_server;

private Q_SLOTS:
    void initTestCase()
    {
        if (!PrivateBus::installed())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(m_bus.start());
        // The program's own connection goes to this bus, never the desktop's.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        QDBusConnection server = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("server"));
        QVERIFY(server.isConnected());
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_server,
                                      QDBusConnection::ExportAllSlots));
        QVERIFY(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
    }

    void cleanupTestCase() { QDBusConnection::disconnectFromBus(QStringLiteral("server")); }

    void neverClickedItStillRuns()
    {
        TestHome home;
        QVERIFY(home.isValid());
        home.writeFile("Library/Caches/app.example.cache/blob.bin", 1024 * 1024);

        DustletApp app;
        AppSettings& settings = app.model().settings();
        settings.setHasCompletedOnboarding(true);
        settings.setRefreshInterval(2);
        settings.setLowSpaceThresholdGB(1e9); // any disk is low on space against this
        app.menuBarExtra().setTrayAvailable([] { return true; });
        app.launch();

        // Nothing was clicked: no panel, yet the model has started and sizing runs at once.
        QVERIFY(!app.menuBarExtra().panel());
        QVERIFY(app.model().hasStarted());
        QVERIFY(app.model().isScanning());

        // The low-space warning comes without the panel ever being shown.
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.calls.isEmpty(), 10000);
        QCOMPARE(app.menuBarLabel().iconName(), MenuBarLabel::warningIconName());
        QVERIFY2(app.menuBarExtra().statusItem().toolTip().startsWith(QStringLiteral("Dustlet \u2014 ")),
                 qPrintable(app.menuBarExtra().statusItem().toolTip()));

        // Every target is measured, and the refresh timer keeps the figure current.
        QTRY_VERIFY_WITH_TIMEOUT(app.model().lastScan().has_value(), 20000);
        QSignalSpy refreshed(&app.model(), &AppModel::diskChanged);
        QVERIFY(refreshed.wait(5000));
        QVERIFY(!app.menuBarExtra().panel());

        // The program shows its own icon, and the desktop can match its windows to its
        // launcher, which names the same icon.
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("dustlet"));
        QVERIFY(!QApplication::windowIcon().isNull());
        const QImage drawn = AppIcon::pixmap(48).toImage();
        QVERIFY(!drawn.isNull());
        QVERIFY(drawn.pixelColor(24, 4).blue() > 150); // the tile
        QFile launcher(QStringLiteral(DUSTLET_SOURCE_DIR "/resources/dustlet.desktop"));
        QVERIFY(launcher.open(QIODevice::ReadOnly));
        const QByteArray entry = launcher.readAll();
        QVERIFY(entry.contains("\nIcon=dustlet\n"));
        QVERIFY(entry.contains("\nExec=dustlet"));
        QVERIFY(QFileInfo::exists(QStringLiteral(DUSTLET_SOURCE_DIR "/resources/dustlet.svg")));
    }

    // A first run without a tray: the panel window would open over the welcome flow (a desktop
    // that places its windows itself keeps nothing on top) and take its keyboard. It opens once
    // the flow ends, however it ends (its own buttons, or the desktop closing its window), and
    // no hint points at an icon there is none of.
    void withoutATrayThePanelWaitsForTheWelcomeFlow_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("closedByTheDesktop");
        QTest::newRow("X11") << "xcb" << false;
        QTest::newRow("Wayland") << "wayland" << false;
        QTest::newRow("X11, the welcome closed by the desktop") << "xcb" << true;
        QTest::newRow("Wayland, the welcome closed by the compositor") << "wayland" << true;
    }
    void withoutATrayThePanelWaitsForTheWelcomeFlow()
    {
        QFETCH(QString, platform);
        QFETCH(bool, closedByTheDesktop);
        WindowSystem::setCurrentForTesting(WindowSystem::forPlatform(platform));
        TestHome home;
        QVERIFY(home.isValid());
        {
            DustletApp app;
            app.model().settings().setHasCompletedOnboarding(false);
            app.menuBarExtra().setTrayAvailable([] { return false; });
            app.launch();
            QWidget* welcome = app.delegate().onboardingWindow();
            QVERIFY(welcome && welcome->isVisible());
            // Full screen: the only way to cover the screen where the desktop places windows.
            QVERIFY(welcome->isFullScreen());
            QVERIFY(!app.menuBarExtra().isPanelVisible());
            QTest::qWait(50);
            QVERIFY(!app.menuBarExtra().isPanelVisible());

            auto* flow = welcome->findChild<OnboardingView*>();
            QVERIFY(flow);
            if (closedByTheDesktop)
                QVERIFY(welcome->close());
            else
                flow->finish();
            QVERIFY(!app.delegate().onboardingWindow());
            QVERIFY(app.model().settings().hasCompletedOnboarding());
            QVERIFY(app.menuBarExtra().isPanelVisible());
            QVERIFY(app.menuBarExtra().panelWindow());
            QVERIFY(!app.delegate().coachMarkWindow());
        }
        WindowSystem::setCurrentForTesting(std::nullopt);
    }
};

QTEST_MAIN(tst_LaunchRoad)
#include "tst_LaunchRoad.moc"
