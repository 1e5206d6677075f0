// dustlet-bench-gui diskmap-live PATH [--engine] [--busy] [--zoom] [--stop-at N] [--width W --height H]
// The Disk Map window scanning PATH under the offscreen platform: the real model, canvas, list
// and legend, as the window shows them while the scan fills the map in. Prints, in seconds, one
// per line: the time to the first partial map on screen ("first"), the longest the main thread
// was kept from a 1 ms timer ("stall"), and the time until the finished map is on screen
// ("total"), of which the time until the finished tree reached the model ("tree-in"); with --engine also the bare scan of the same tree ("engine"), run after one untimed
// warm-up walk so that both read a warm cache; with --busy the longest single event the main
// thread handled in processor time (its own share of the worst stall, apart from time the system
// gave elsewhere) and the longest in elapsed time with the processor time it took
// ("longest-event"); with --zoom the time to zoom into the largest folder of the finished map and
// draw the window. With --stop-at N the scan is stopped once the map holds N items, and the
// window is then resized a few times, each time once the map of the new size is on screen; it
// prints instead of "total" the longest the main thread was kept from the timer from the stop to
// the last map ("stop-stall") and the time from the stop to the last map ("after-stop"), and with
// --busy the longest event after the stop in processor time ("stop-busy"). The last
// lines are the process's peak resident memory in megabytes when the scan starts, with the window
// on screen ("rss-before"), and at the end ("rss"; with --engine it includes the warm-up walk's
// tree).
//
// dustlet-bench runs this program for its "diskmap-live" subcommand, so that its other
// subcommands start without loading the user-interface libraries.
#include "AppModel.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "services/DiskMapScanner.h"
#include "views/diskmap/DiskMapCanvas.h"
#include "views/diskmap/DiskMapModel.h"
#include "views/diskmap/DiskMapView.h"

#include "TimedApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

#include <sys/resource.h>

namespace {

double engineSeconds(const QString& path)
{
    CancelToken token;
    QElapsedTimer t;
    t.start();
    DiskMapScanner::scanStreaming(path, token);
    return double(t.nsecsElapsed()) / 1e9;
}

// Notes each paint of the map: whether it drew a partial map, and whether the finished one.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(DiskMapModel& model) : m_model(model) {}
    bool partialShown = false;
    bool finishedShown = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_model.root()) {
            partialShown = true;
            if (!m_model.isScanning())
                finishedShown = true;
        }
        return false;
    }

private:
    DiskMapModel& m_model;
};

int usage()
{
    std::fprintf(stderr,
                 "usage: dustlet-bench diskmap-live PATH [--engine] [--busy] [--zoom] [--stop-at N] [--width W "
                 "--height H]\n");
    return 2;
}

} // namespace

int diskmapDraw(const QStringList& args); // diskmap_draw.cpp
int putBack(const QStringList& args, TimedApp& app); // put_back.cpp

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApp app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args.first() == QLatin1String("diskmap-draw"))
        return diskmapDraw(args.mid(1));
    if (!args.isEmpty() && args.first() == QLatin1String("put-back"))
        return putBack(args.mid(1), app);
    if (!args.isEmpty() && args.first() == QLatin1String("diskmap-live"))
        args.removeFirst();
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        return usage();
    const QString path = Paths::expandTilde(args.first());
    const auto option = [&](const char* name, int fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
    };
    const bool withEngine = args.contains(QStringLiteral("--engine"));
    if (withEngine)
        engineSeconds(path); // warms the cache for both timed runs

    // The application model with its settings in a folder of its own: nothing of the user's is
    // read or written.
    QTemporaryDir scratch;
    UserDefaults defaults(scratch.filePath(QStringLiteral("defaults.plist")));
    AppModelEnvironment env;
    env.defaults = &defaults;
    env.home = [] { return Paths::home(); };
    AppModel appModel(env);
    DiskMapEnvironment mapEnv;
    mapEnv.defaults = &defaults;
    DiskMapView view(appModel, mapEnv);
    const int width = option("--width", 900), height = option("--height", 620);
    view.resize(width, height);
    view.show();
    const qsizetype stopAt = option("--stop-at", 0);
    constexpr int kResizes = 6;
    constexpr qint64 kStepNs = 100'000'000; // at least between two resizes
    qint64 stoppedAt = -1, stopWorst = 0, lastStep = 0, afterStop = -1;
    qint64 scanLongest = 0; // with --stop-at: the longest event before the stop
    QString scanLongestWhat;
    int resizes = 0;

    PaintWatch watch(view.model());
    view.canvas()->installEventFilter(&watch);
    qint64 treeIn = -1; // when the finished tree reached the model

    QElapsedTimer clock;
    qint64 start = -1, last = 0, worst = 0, first = -1, total = -1;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 late = now - last - 1'000'000;
        worst = std::max(worst, late);
        last = now;
        if (start < 0)
            return;
        if (first < 0 && watch.partialShown)
            first = now - start;
        if (stopAt > 0) {
            // Stopped half-way, then resized: each size once the map of the one before is in.
            if (stoppedAt < 0) {
                const std::optional<DiskNode>& root = view.model().root();
                if (view.model().isScanning() && root && root->childCount() >= stopAt) {
                    // The longest event so far is kept apart: from here on, those after the stop.
                    scanLongest = std::exchange(app.longest, 0);
                    scanLongestWhat = app.longestWhat;
                    view.model().stop();
                    stoppedAt = lastStep = clock.nsecsElapsed();
                } else if (!view.model().isScanning()) {
                    // The scan ended before it held that many items: nothing to stop.
                    std::fprintf(stderr, "diskmap-live: the scan ended before %lld items\n", (long long)stopAt);
                    app.exit(1);
                }
                return;
            }
            stopWorst = std::max(stopWorst, late);
            if (!view.canvas()->isUpToDate() || now - lastStep < kStepNs)
                return;
            if (resizes == kResizes) {
                afterStop = now - stoppedAt;
                app.quit();
                return;
            }
            ++resizes;
            view.resize(width + (resizes % 2 ? 120 : 0), height + (resizes % 2 ? 80 : 0));
            lastStep = now;
            return;
        }
        if (watch.finishedShown) {
            total = now - start;
            app.quit();
        }
    });
    double rssBefore = 0; // MB, the peak so far, with the window on screen and nothing scanned
    QObject::connect(&view.model(), &DiskMapModel::isScanningChanged, &app, [&] {
        if (!view.model().isScanning() && start >= 0)
            treeIn = clock.nsecsElapsed() - start;
    });
    QTimer::singleShot(50, &app, [&] {
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        rssBefore = double(before.ru_maxrss) / 1024.0;
        start = clock.nsecsElapsed();
        view.model().scan(path);
    });
    clock.start();
    tick.start();
    app.exec();

    if (stopAt > 0) {
        std::printf("first %.3f\nstall %.3f\nstop-stall %.3f\nafter-stop %.3f\n", double(first) / 1e9,
                    double(worst) / 1e9, double(stopWorst) / 1e9, double(afterStop) / 1e9);
        total = afterStop; // the run is whole once the last map is in
    } else {
        std::printf("first %.3f\nstall %.3f\ntotal %.3f\ntree-in %.3f\n", double(first) / 1e9, double(worst) / 1e9,
                    double(total) / 1e9, double(treeIn) / 1e9);
    }
    if (args.contains(QStringLiteral("--zoom")) && view.model().root()) {
        // Into the largest folder of the finished map (for a flat folder of many small files,
        // the folded "(smaller items)"), until it is on screen.
        QElapsedTimer z;
        z.start();
        const QList<DiskNode> kids = view.model().root()->children();
        for (const DiskNode& k : kids)
            if (k.isDirectory() && k.hasChildren()) {
                view.model().zoom(k);
                break;
            }
        (void)view.grab(); // drawn as it would be on screen
        std::printf("zoom %.3f (%lld items)\n", double(z.nsecsElapsed()) / 1e9,
                    (long long)(view.model().current() ? view.model().current()->childCount() : 0));
    }
    if (args.contains(QStringLiteral("--busy"))) {
        if (stopAt > 0) {
            std::printf("stop-busy %.3f (%s)\n", double(app.longest) / 1e9, qPrintable(app.longestWhat));
            if (scanLongest > app.longest) {
                app.longest = scanLongest;
                app.longestWhat = scanLongestWhat;
            }
        }
        std::printf("busy %.3f (%s)\n", double(app.longest) / 1e9, qPrintable(app.longestWhat));
        std::printf("longest-event %.3f (%.3f of it on the processor)\n", double(app.longestWall) / 1e9,
                    double(app.longestWallCpu) / 1e9);
    }
    if (withEngine)
        std::printf("engine %.3f\n", engineSeconds(path));
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("rss-before %.1f\n", rssBefore);
    std::printf("rss %.1f\n", double(usage.ru_maxrss) / 1024.0);
    return first < 0 || total < 0 ? 1 : 0;
}
