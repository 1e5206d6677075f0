#include "platform/DisplayCheck.h"

#include <QTest>

using Variable = std::optional<QString>;
Q_DECLARE_METATYPE(Variable)

class tst_DisplayCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Which display the program uses, or the one line it ends with. The X server ":1" and the
    // compositor "wayland-1" answer; ":9" and "wayland-9" do not.
    void choose_data()
    {
        QTest::addColumn<Variable>("platform");
        QTest::addColumn<Variable>("x");
        QTest::addColumn<Variable>("wayland");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("unusable");
        const Variable unset;
        const QString none;
        const QString needsWaylandPlugin = "dustlet: can't use the Wayland display wayland-1 without Qt's Wayland "
                                           "platform plugin: install qt6-wayland, or start under X11";

        const QString xcbFailed = "dustlet: can't start Qt's platform xcb on the display :1: its plugin is missing or "
                                  "failed";
        QTest::newRow("X11 alone") << unset << Variable(":1") << unset << none << "xcb" << xcbFailed;
        // XWayland answers: X11, which lets the panel go under its icon; Wayland stays the fallback.
        QTest::newRow("XWayland beside Wayland")
            << unset << Variable(":1") << Variable("wayland-1") << none << "xcb;wayland"
            << "dustlet: can't start Qt's platform xcb;wayland on the display "
               ":1: its plugin is missing or failed";
        QTest::newRow("Wayland alone") << unset << unset << Variable("wayland-1") << none << "wayland"
                                       << needsWaylandPlugin;
        QTest::newRow("Wayland, X display gone")
            << unset << Variable(":9") << Variable("wayland-1") << none << "wayland" << needsWaylandPlugin;
        QTest::newRow("Wayland, DISPLAY empty")
            << unset << Variable("") << Variable("wayland-1") << none << "wayland" << needsWaylandPlugin;
        // The user's choice is kept.
        QTest::newRow("user chose Wayland")
            << Variable("wayland") << Variable(":1") << Variable("wayland-1") << none << none << needsWaylandPlugin;
        QTest::newRow("user chose X11") << Variable("xcb") << Variable(":1") << Variable("wayland-1") << none << none
                                        << xcbFailed;
        QTest::newRow("user chose no display server")
            << Variable("offscreen") << unset << unset << none << none << none;
        QTest::newRow("empty QT_QPA_PLATFORM is no choice")
            << Variable("") << Variable(":1") << unset << none << "xcb" << xcbFailed;
        // No display to use.
        QTest::newRow("both unset") << unset << unset << unset
                                    << "dustlet: no display to show the tray icon on (DISPLAY and WAYLAND_DISPLAY "
                                       "are unset)"
                                    << none << none;
        QTest::newRow("DISPLAY empty") << unset << Variable("") << unset
                                       << "dustlet: no display to show the tray icon on (DISPLAY is empty and "
                                          "WAYLAND_DISPLAY is unset)"
                                       << none << none;
        QTest::newRow("WAYLAND_DISPLAY empty") << unset << unset << Variable("")
                                               << "dustlet: no display to show the tray icon on (DISPLAY is unset "
                                                  "and WAYLAND_DISPLAY is empty)"
                                               << none << none;
        QTest::newRow("both empty") << unset << Variable("") << Variable("")
                                    << "dustlet: no display to show the tray icon on (DISPLAY and WAYLAND_DISPLAY "
                                       "are empty)"
                                    << none << none;
        QTest::newRow("neither answers") << unset << Variable(":9") << Variable("wayland-9")
                                         << "dustlet: can't open the display :9, wayland-9" << none << none;
        QTest::newRow("the user's platform does not answer")
            << Variable("wayland") << Variable(":1") << Variable("wayland-9")
            << "dustlet: can't open the display wayland-9" << none << none;
    }

    void choose()
    {
        QFETCH(Variable, platform);
        QFETCH(Variable, x);
        QFETCH(Variable, wayland);
        QFETCH(QString, message);
        QFETCH(QString, chosen);
        QFETCH(QString, unusable);
        DisplayCheck::Session session{platform, x, wayland, [](const QString& name) { return name == ":1"; },
                                      [](const QString& name) { return name == "wayland-1"; }};
        const DisplayCheck::Choice choice = DisplayCheck::choose(session);
        QCOMPARE(choice.message.value_or(QString()), message);
        QCOMPARE(choice.platform, chosen);
        QCOMPARE(choice.unusableMessage, unusable);
    }
};

QTEST_GUILESS_MAIN(tst_DisplayCheck)
#include "tst_DisplayCheck.moc"
