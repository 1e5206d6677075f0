#include "AppModel.h"
#include "DustletApp.h"
#include "platform/Background.h"
#include "platform/Bundle.h"
#include "platform/DisplayCheck.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

int main(int argc, char** argv)
{
    const DisplayCheck::Choice display = DisplayCheck::choose(DisplayCheck::currentSession());
    if (display.message) {
        std::fprintf(stderr, "%s\n", qPrintable(*display.message));
        return 1;
    }
    // The platform chosen goes to the toolkit as an argument, not through the environment, which
    // the programs started from here (a file manager, a relaunch) inherit and decide for themselves.
    const QByteArray platform = display.platform.toLocal8Bit();
    std::vector<char*> arguments(argv, argv + argc);
    if (!platform.isEmpty()) {
        static char option[] = "-platform";
        arguments.insert(arguments.begin() + std::min(argc, 1), {option, const_cast<char*>(platform.constData())});
    }
    arguments.push_back(nullptr);
    int count = int(arguments.size()) - 1;
    std::optional<DisplayCheck::StartGuard> guard;
    if (!display.unusableMessage.isEmpty())
        guard.emplace(display.unusableMessage);
    QApplication app(count, arguments.data());
    guard.reset();

    // One instance per settings store, decided before anything of them is read: a second start
    // shows the running one's panel and ends here; one whose running instance does not answer
    // ends as well, rather than run beside it.
    const QString id = Bundle::identifier();
    QDir().mkpath(UserDefaults::standardFolder());
    SingleInstance instance(id.isEmpty() ? QStringLiteral("dustlet") : id, QString(),
                            UserDefaults::standardFolder() + QStringLiteral("/instance.lock"));
    switch (instance.acquire()) {
    case SingleInstance::Outcome::handedOver: return 0;
    case SingleInstance::Outcome::notAnswering:
        std::fprintf(stderr, "Dustlet is already running (pid %lld) but not answering\n",
                     static_cast<long long>(instance.holderPid()));
        return 1;
    case SingleInstance::Outcome::primary:
    case SingleInstance::Outcome::failed: break;
    }

    // A logout (SIGTERM), a closed terminal (SIGHUP) or Ctrl+C (SIGINT) is a Quit: the event loop
    // ends, and what runs is finished below as after the menu's Quit.
    const QuitSignals quitSignals([](int) { QCoreApplication::quit(); });

    int code = 0;
    {
        DustletApp dustlet;
        QObject::connect(&instance, &SingleInstance::activated, &dustlet, &DustletApp::showPanel);
        dustlet.launch();
        code = app.exec();
        // A clearing that runs stops at its next entry and its record is saved first.
        dustlet.model().finishClearings(std::chrono::seconds(1));
        instance.release();
    }
    // Settings and history are written as they change: nothing is left to save. A walk or a
    // command still running is not waited for beyond a moment; the process ends at once.
    if (!Background::waitForDone(100)) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
