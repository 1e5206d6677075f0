#pragma once
#include "platform/ui/TrayPresence.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class AppEvents;
class AppModel;

// The application delegate: makes the program an accessory, answers the low-space
// notification with a request to clean everything, shows the full-screen welcome window at
// first launch (and on "dustlet.showOnboarding"), and, when the welcome flow ends, the
// first-run hint under the tray icon for 12 seconds where the icon's place is known. Elsewhere
// (no tray, or Wayland) the flow ends without a hint, and the program's window comes forward
// instead. Whatever ends the flow (its buttons and keys, or the desktop closing its window) ends
// it the same way.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // The welcome flow's content, and how it is left as its own buttons leave it (which ends
    // with `onFinish`): the way the flow ends when the desktop closes its window.
    struct Onboarding {
        QWidget* view = nullptr;
        std::function<void()> leave;
    };
    // Builds the welcome flow's content; the flow calls `onFinish` when the user leaves it.
    using OnboardingContent = std::function<Onboarding(std::function<void()> onFinish)>;
    using Presence = std::function<TrayPresence()>;

    AppDelegate(AppModel& model, AppEvents& events, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Without content the welcome window is not built (the flow is not part of this build).
    void setOnboardingContent(OnboardingContent content) { m_onboardingContent = std::move(content); }
    // Whether a tray shows the icon, and where; without one set, a tray whose icon's place is
    // not told.
    void setTrayPresence(Presence presence) { m_presence = std::move(presence); }
    TrayPresence trayPresence() const;

    void applicationDidFinishLaunching();
    void showOnboarding();
    // Shows the hint, when there is an icon to point at.
    void showMenuBarCoachMark();
    std::optional<QRect> statusItemFrame() const;

    // Where the first-run hint goes: a band `height` high (200 at the body size the layouts were
    // drawn for) across the screen, directly under a top panel, or directly above a bottom one
    // (then its arrow points down).
    struct HintBand {
        QRect band;
        bool atBottom = false;
    };
    static HintBand hintBand(const QRect& screen, const QRect& available, const std::optional<QRect>& item,
                             int height = 200);

    // A notification arrives while the program runs: always shown as a banner with sound.
    enum PresentationOption { banner = 0x1, sound = 0x2 };
    int willPresentNotification() const { return banner | sound; }
    // The user clicked a notification or chose one of its actions.
    void didReceiveNotificationResponse(const QString& categoryIdentifier);

    QWidget* onboardingWindow() const { return m_onboardingWindow; }
    QWidget* coachMarkWindow() const { return m_coachMarkWindow; }

    // How long the hint stays: 12 seconds (shorter in tests).
    void setCoachMarkDuration(int milliseconds) { m_coachMarkDuration = milliseconds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    // The welcome flow ended and its window closed (before the hint, or the window's coming
    // forward).
    void onboardingFinished();
    // The welcome flow ended without a hint, as there is no icon to point at: the program's own
    // window is where it lives, and should come forward.
    void homeWindowWanted();

private:
    void dismissCoachMark();
    void onboardingEnded();

    AppModel& m_model;
    AppEvents& m_events;
    OnboardingContent m_onboardingContent;
    Presence m_presence;
    QPointer<QWidget> m_onboardingWindow;
    std::function<void()> m_leaveOnboarding;
    bool m_endingOnboarding = false;
    QPointer<QWidget> m_coachMarkWindow;
    int m_coachMarkDuration = 12000;
};
