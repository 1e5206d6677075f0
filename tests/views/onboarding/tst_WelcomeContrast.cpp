// Every text of the welcome flow's four pages reads at 4.5:1 (3:1 when large) against its card,
// in a light and a dark palette and at a large font; and every stop of Tab on a page shows a focus
// ring that stands out from the card at 3:1.
#include "../../services/AppModelFakes.h"
#include "ContrastKit.h"
#include "platform/AccessibilityPrefs.h"
#include "views/components/Style.h"
#include "views/onboarding/OnboardingView.h"
#include "views/onboarding/OnboardingVisuals.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

// The pixels around `control` (a few beyond its edge) that changed from `before` to `after` by at
// least a 3:1 contrast: what its focus ring adds where it is drawn.
int ringPixels(const QImage& before, const QImage& after, const QWidget* control, const QWidget* view)
{
    const QRect around = QRect(control->mapTo(view, QPoint(0, 0)), control->size()).adjusted(-8, -8, 8, 8);
    int count = 0;
    for (int y = std::max(0, around.top()); y <= std::min(before.height() - 1, around.bottom()); ++y)
        for (int x = std::max(0, around.left()); x <= std::min(before.width() - 1, around.right()); ++x)
            if (Style::contrastRatio(before.pixelColor(x, y), after.pixelColor(x, y)) >= 3.0)
                ++count;
    return count;
}

} // namespace

class tst_WelcomeContrast : public QObject {
    Q_OBJECT

    ContrastKit::Looks m_looks;

private Q_SLOTS:
    void initTestCase() { m_looks.save(); }
    void cleanup() { m_looks.restore(); }

    // The welcome flow's four pages on their card (the optional rows shown as where the platform
    // offers them, developer mode on, the total revealed).
    void welcomePages_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("fontPx");
        QTest::addColumn<int>("page");
        for (int page = 0; page <= OnboardingView::kLastStep; ++page) {
            QTest::addRow("light, page %d", page + 1) << false << 0 << page;
            QTest::addRow("dark, page %d", page + 1) << true << 0 << page;
            QTest::addRow("dark, 16 pt, page %d", page + 1) << true << 21 << page;
        }
    }
    void welcomePages()
    {
        QFETCH(bool, dark);
        QFETCH(int, fontPx);
        QFETCH(int, page);
        m_looks.apply(dark, fontPx);
        AccessibilityPrefs::overrideForTesting(AccessibilityPrefs::Prefs{true, false, false});
        ModelFixture f;
        f.sizes.insert("appcaches", 3'400'000'000);
        auto model = f.makeModel();
        model->settings().setDeveloperMode(true);
        auto* view = new OnboardingView(*model, model->settings(), [] {});
        view->setOffered([](const QString&) { return true; });
        view->setOpaqueBackdrop(true);
        view->resize(1300, 1200);
        while (view->step() < page)
            view->advance();
        settle();
        QWidget* card = view->card();
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->show();
        settle();
        const QList<TextContrast::Text> texts = TextContrast::measure(card);
        QVERIFY(!texts.isEmpty());
        const QString failed = TextContrast::failures(texts);
        QVERIFY2(failed.isEmpty(), qPrintable(QLatin1Char('\n') + failed));
        delete view;
        AccessibilityPrefs::overrideForTesting(std::nullopt);
    }

    // Tab goes round every control of a page and the buttons under it; each one it lands on gets
    // a ring that changes at least as many pixels as the control's outline is long, each at 3:1
    // against what was there (the card, or the fill the control sits on).
    void everyStopShowsItsRing_data() { welcomePages_data(); }
    void everyStopShowsItsRing()
    {
        QFETCH(bool, dark);
        QFETCH(int, fontPx);
        QFETCH(int, page);
        m_looks.apply(dark, fontPx);
        AccessibilityPrefs::overrideForTesting(AccessibilityPrefs::Prefs{true, false, false});
        ModelFixture f;
        auto model = f.makeModel();
        OnboardingView view(*model, model->settings(), [] {});
        view.setOffered([](const QString&) { return true; });
        view.setOpaqueBackdrop(true);
        view.resize(1300, 1200);
        while (view.step() < page)
            view.advance();
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        settle();

        // What must be reached: the page's switches and cards, and the buttons shown under it.
        QList<QWidget*> expected;
        for (QAbstractButton* b : view.page()->findChildren<QAbstractButton*>())
            expected << b;
        for (QAbstractButton* b :
             {view.backButton(), view.skipButton(), view.continueButton(), view.getStartedButton()})
            if (b->isVisible())
                expected << b;
        QWidget* first = expected.constLast();

        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        settle();
        const QImage plain = view.grab().toImage();

        first->setFocus(Qt::TabFocusReason);
        QList<QWidget*> visited;
        do {
            QWidget* stop = QApplication::focusWidget();
            QVERIFY(stop);
            visited << stop;
            settle();
            const QImage focused = view.grab().toImage();
            const int outline = 2 * (stop->width() + stop->height());
            const int changed = ringPixels(plain, focused, stop, &view);
            QVERIFY2(changed >= outline,
                     qPrintable(QStringLiteral("%1 (%2): %3 pixels of ring for an outline of %4")
                                    .arg(stop->accessibleName(), stop->metaObject()->className())
                                    .arg(changed)
                                    .arg(outline)));
            QTest::keyClick(stop, Qt::Key_Tab);
        } while (QApplication::focusWidget() != first && visited.size() < 20);
        for (QWidget* w : std::as_const(expected))
            QVERIFY2(visited.contains(w), qPrintable(w->accessibleName() + QStringLiteral(" is never reached")));
        AccessibilityPrefs::overrideForTesting(std::nullopt);
    }
};

QTEST_MAIN(tst_WelcomeContrast)
#include "tst_WelcomeContrast.moc"
