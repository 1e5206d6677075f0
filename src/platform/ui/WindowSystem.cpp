#include "platform/ui/WindowSystem.h"

#include <QGuiApplication>

namespace {

struct Row {
    const char* prefix; // the platform's name, or the start of it ("wayland-egl")
    WindowSystem system;
};

// Platforms not listed place their windows as asked, and take full screen as a state of their own.
constexpr Row kPlatforms[] = {
    {"xcb", {.placesWindows = true, .fullScreenInPlace = true, .noticesLaterTray = true, .holdsInput = true}},
    {"wayland", {.placesWindows = false, .fullScreenInPlace = true, .noticesLaterTray = false, .holdsInput = false}},
};

std::optional<WindowSystem>& testing()
{
    static std::optional<WindowSystem> system;
    return system;
}

} // namespace

WindowSystem WindowSystem::forPlatform(const QString& name)
{
    for (const Row& row : kPlatforms)
        if (name.startsWith(QLatin1String(row.prefix)))
            return row.system;
    return {};
}

WindowSystem WindowSystem::current()
{
    if (testing())
        return *testing();
    return forPlatform(QGuiApplication::platformName());
}

void WindowSystem::setCurrentForTesting(std::optional<WindowSystem> system) { testing() = system; }
