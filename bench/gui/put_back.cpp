// dustlet-bench-gui put-back [--items N] [--busy]
// Put Back of a cleanup of N files (default 50,000) from the About window, under the offscreen
// platform: in a home of its own, a folder of N one-byte files is cleared to the Trash through the
// application model with the real services, then the About window's Put Back puts it back. Prints,
// one per line: the time the clearing took ("clear"), the time from the click to the record saved
// ("put-back"), the longest the main thread was kept from a 1 ms timer meanwhile ("stall"), and
// with --busy the longest single event the main thread handled meanwhile in processor time
// ("busy", with what it was) and the longest in elapsed time with the processor time it took
// ("longest-event"), as diskmap-live --busy measures them; then how many files are back ("files-back").
//
// dustlet-bench runs this program for its "put-back" subcommand.
#include "../BenchCommand.h"
#include "AppModel.h"
#include "TimedApp.h"
#include "platform/UserDefaults.h"
#include "services/Updater.h"
#include "views/about/AboutView.h"
#include "views/components/LinkButton.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: dustlet-bench put-back [--items N] [--busy]\n");
    return 2;
}

qsizetype entriesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size();
}

} // namespace

int putBack(const QStringList& args, TimedApp& app)
{
    int items = 50'000;
    if (const qsizetype at = args.indexOf(QLatin1String("--items")); at >= 0) {
        if (at + 1 >= args.size())
            return usage();
        items = args[at + 1].toInt();
    }
    if (items < 1)
        return usage();
    // A home of its own: nothing of the user's is read or written (the Trash included).
    QTemporaryDir scratch;
    const QString home = Bench::ownHome(scratch);
    if (home.isEmpty())
        return 1;
    const QString folder = home + QStringLiteral("/work/cache");
    if (!QDir().mkpath(folder) || !QDir().mkpath(home + QStringLiteral("/.config/dustlet")))
        return 1;
    for (int i = 0; i < items; ++i) {
        const QByteArray path = QFile::encodeName(folder) + "/f" + QByteArray::number(i);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, "x", 1) != 1)
            return 1;
        ::close(fd);
    }

    UserDefaults defaults(home + QStringLiteral("/.config/dustlet/defaults.plist"));
    AppModel model(AppModel::realEnvironment(defaults));
    if (model.addCustomFolder(folder))
        return 1;
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(model.clean(QStringLiteral("custom:") + folder, true));
    const double cleared = double(clock.nsecsElapsed()) / 1e9;
    if (model.history().isEmpty() || entriesIn(folder) != 0) {
        std::fprintf(stderr, "put-back: the clearing left %lld files\n", (long long)entriesIn(folder));
        return 1;
    }

    Updater updater(defaults, QString());
    AboutView view(model, updater);
    view.show();
    QTimer::singleShot(50, &app, [&] { app.quit(); });
    app.exec(); // on screen before the timing starts

    qint64 last = 0, worst = 0, started = -1, finished = -1;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last - 1'000'000);
        last = now;
        if (started < 0) {
            started = now;
            app.resetLongest();
            view.rows().first()->putBackButton()->click();
            return;
        }
        if (!model.isPuttingBack()) {
            finished = now - started;
            app.quit();
        }
    });
    clock.restart();
    last = clock.nsecsElapsed();
    tick.start();
    app.exec();
    tick.stop();

    std::printf("clear %.3f\n", cleared);
    std::printf("put-back %.3f\n", double(finished) / 1e9);
    std::printf("stall %.3f\n", double(worst) / 1e9);
    if (args.contains(QStringLiteral("--busy"))) {
        std::printf("busy %.3f (%s)\n", double(app.longest) / 1e9, qPrintable(app.longestWhat));
        std::printf("longest-event %.3f (%.3f of it on the processor)\n", double(app.longestWall) / 1e9,
                    double(app.longestWallCpu) / 1e9);
    }
    std::printf("files-back %lld of %d\n", (long long)entriesIn(folder), items);
    return finished >= 0 && entriesIn(folder) == items && model.history().first().restored.value_or(false) ? 0 : 1;
}
