#include "AppDelegate.h"

#include "AppModel.h"
#include "platform/AppEvents.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Activation.h"
#include "platform/ui/Compositing.h"
#include "platform/ui/WindowSystem.h"
#include "services/AppSettings.h"
#include "views/components/MenuBarCoachMark.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

AppDelegate::AppDelegate(AppModel& model, AppEvents& events, QObject* parent)
    : QObject(parent), m_model(model), m_events(events)
{
}

AppDelegate::~AppDelegate()
{
    delete m_onboardingWindow.data();
    delete m_coachMarkWindow.data();
}

void AppDelegate::applicationDidFinishLaunching()
{
    Activation::setAccessoryPolicy();
    // This delegate answers the notification centre's responses.
    if (NotificationCenter* center = m_model.notificationCenter())
        connect(center, &NotificationCenter::responded, this,
                [this](const QString& category, const QString&, const QString&) {
            didReceiveNotificationResponse(category);
        });
    connect(&m_events, &AppEvents::posted, this, [this](const QString& name) {
        if (name == AppEvents::showOnboarding())
            showOnboarding();
    });
    if (!m_model.settings().hasCompletedOnboarding())
        showOnboarding();
}

void AppDelegate::showOnboarding()
{
    if (m_onboardingWindow) {
        m_onboardingWindow->show();
        Activation::activate(m_onboardingWindow);
        return;
    }
    if (!m_onboardingContent)
        return;

    const QPointer<AppDelegate> self(this);
    const Onboarding flow = m_onboardingContent([self] {
        if (self)
            self->onboardingEnded();
    });

    // Chrome-less, transparent and floating over the whole main screen: the content draws
    // everything, and the flow's end is what closes it.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("welcome"));
    window->setWindowTitle(tr("Welcome to Dustlet"));
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    if (flow.view)
        layout->addWidget(flow.view);
    m_leaveOnboarding = flow.leave;
    // The desktop may close it too (a close button, Alt+F4, the compositor): that ends the flow.
    window->installEventFilter(this);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->geometry());
    else
        window->adjustSize();
    m_onboardingWindow = window;
    // Where the desktop places windows itself (Wayland, and window managers that keep new windows
    // clear of their panels), only full screen covers the screen.
    if (WindowSystem::current().fullScreenInPlace)
        window->showFullScreen();
    else
        window->show();
    Activation::activate(window);
}

void AppDelegate::onboardingEnded()
{
    m_endingOnboarding = true;
    if (m_onboardingWindow) {
        m_onboardingWindow->close();
        m_onboardingWindow->deleteLater();
    }
    m_onboardingWindow = nullptr;
    m_leaveOnboarding = nullptr;
    m_endingOnboarding = false;
    Q_EMIT onboardingFinished();
    if (trayPresence().hintPointsAtIcon())
        showMenuBarCoachMark();
    else
        Q_EMIT homeWindowWanted();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == m_onboardingWindow && !m_endingOnboarding) {
        // Closed by the desktop, not by the flow: the flow ends as when the user leaves it, and
        // something to reach follows (the hint at the icon, or the program's window).
        if (const std::function<void()> leave = m_leaveOnboarding)
            leave();
        if (m_onboardingWindow == watched)
            onboardingEnded();
    }
    return QObject::eventFilter(watched, event);
}

TrayPresence AppDelegate::trayPresence() const { return m_presence ? m_presence() : TrayPresence{true, {}}; }

std::optional<QRect> AppDelegate::statusItemFrame() const { return trayPresence().iconFrame; }

AppDelegate::HintBand AppDelegate::hintBand(const QRect& screen, const QRect& available,
                                            const std::optional<QRect>& item, int height)
{
    // The tray is at the bottom when its icon is in the lower half, or, with no icon to go by,
    // when the desktop keeps room at the bottom of the screen and none at the top.
    const bool atBottom = item ? item->center().y() > screen.center().y()
                               : available.top() <= screen.top() && available.bottom() < screen.bottom();
    if (atBottom) {
        // Directly above the bottom panel (and above the icon).
        int bottom = available.bottom() + 1;
        if (item)
            bottom = std::min(bottom, item->top());
        return {QRect(screen.left(), bottom - height, screen.width(), height), true};
    }
    // Directly under the menu bar or top panel: what the desktop keeps free at the top, and
    // below the icon (or the bar it is known to be in) where the desktop keeps nothing free.
    int top = std::max(screen.top(), available.top());
    if (item)
        top = std::max(top, item->bottom() + 1);
    return {QRect(screen.left(), top, screen.width(), height), false};
}

void AppDelegate::showMenuBarCoachMark()
{
    if (m_coachMarkWindow)
        return;
    // Without an icon, or where the desktop does not tell its place (Wayland), the hint would
    // point at nothing.
    const TrayPresence presence = trayPresence();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!presence.hintPointsAtIcon() || !screen)
        return;
    const QRect item = *presence.iconFrame;
    const QRect frame = screen->geometry();
    const qreal iconX = item.left() + item.width() / 2.0;
    // The band grows with a large desktop font, as the hint's texts do.
    const HintBand placed = hintBand(frame, screen->availableGeometry(), item, MenuBarCoachMark::bandHeight());
    const QRect band = placed.band;
    auto* panel = new QWidget(
        nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    panel->setObjectName(QStringLiteral("coachMark"));
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setGeometry(band);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    const QPointer<AppDelegate> self(this);
    auto* mark = new MenuBarCoachMark(
        iconX - band.left(),
        [self] {
        if (self)
            self->dismissCoachMark();
        },
        280, panel);
    mark->setPointsDown(placed.atBottom);
    layout->addWidget(mark);
    if (!Compositing::translucentWindowsWork()) {
        // Transparent areas would show black: keep only the arrow and the bubble, standing still.
        mark->setAnimated(false);
        mark->resize(band.size());
        panel->setMask(mark->opaqueRegion());
    }

    delete m_coachMarkWindow.data();
    m_coachMarkWindow = panel;
    panel->show();

    // Not cancelled by an earlier dismissal: it closes whatever hint is shown when it fires.
    QTimer::singleShot(m_coachMarkDuration, this, [this] { dismissCoachMark(); });
}

void AppDelegate::dismissCoachMark()
{
    if (m_coachMarkWindow) {
        m_coachMarkWindow->close();
        m_coachMarkWindow->deleteLater();
    }
    m_coachMarkWindow = nullptr;
}

void AppDelegate::didReceiveNotificationResponse(const QString& categoryIdentifier)
{
    if (categoryIdentifier != QLatin1String("LOWSPACE"))
        return;
    QTimer::singleShot(0, this, [this] {
        Activation::activate();
        m_events.post(AppEvents::requestCleanAll());
    });
}
