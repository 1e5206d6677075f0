#pragma once
#include <QString>

#include <functional>
#include <optional>

// Whether the program has a display to show its tray icon and windows on, and which windowing
// platform it asks the toolkit for. Decided before the application object is made.
namespace DisplayCheck {

// What the program was started with (none: the variable is unset).
struct Session {
    std::optional<QString> platform; // QT_QPA_PLATFORM: the user's choice
    std::optional<QString> x; // DISPLAY
    std::optional<QString> wayland; // WAYLAND_DISPLAY
    std::function<bool(const QString&)> xAnswers; // whether that X server takes a connection
    std::function<bool(const QString&)> waylandAnswers; // whether that compositor does
};

struct Choice {
    // The one line to print before ending with status 1: there is no display to use.
    std::optional<QString> message;
    // The windowing platform to ask the toolkit for; empty leaves the choice to it (the user's
    // QT_QPA_PLATFORM, or a platform without a display server).
    QString platform;
    // What to say when the toolkit then cannot start that platform (its plugin is missing).
    QString unusableMessage;
};

// Off macOS: where an X display answers, X11 (also inside a Wayland session, through XWayland: a
// panel under its tray icon needs window placement that Wayland gives no client); else Wayland
// where its compositor answers. The user's QT_QPA_PLATFORM is kept. A message when no display
// that the platform may use is named or answers.
Choice choose(const Session& session);

// The session of this process, with real connection attempts.
Session currentSession();

// Until it goes, a fatal message of the toolkit (no platform plugin could be started) ends the
// process with `line` on standard error and status 1, in place of the toolkit's abort; the
// toolkit's other messages are held meanwhile, and passed on when it goes. For the making of the
// application object.
class StartGuard {
public:
    explicit StartGuard(const QString& line);
    ~StartGuard();
    StartGuard(const StartGuard&) = delete;
    StartGuard& operator=(const StartGuard&) = delete;
};

} // namespace DisplayCheck
