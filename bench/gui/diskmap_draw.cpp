// dustlet-bench-gui diskmap-draw [--width W --height H] [--counts N,N,…] [--rounds R]
// What laying out and painting the map of a folder of N items costs the main thread, to find
// how many items a folder may hold before the map draws it aside. The Disk Map window (offscreen,
// at W × H, default 900 × 620) maps a finished folder of N files, the map is told to draw every
// folder on the main thread, and each round resizes the map by one point and paints it at once
// (layout, every tile, the picture put on screen). Two folders per N: files of one size
// (every tile alike: where tiles are a few points across, each gets its gradient, corners and
// outline, the dearest case) and the sizes of the benchmark's flat folders (0, 4 KB and 8 KB).
// Prints one line per folder: N, the median and the longest round in milliseconds, elapsed and
// on the processor (the main thread's own time, apart from what a loaded machine gave elsewhere).
#include "AppModel.h"
#include "platform/UserDefaults.h"
#include "views/diskmap/DiskMapCanvas.h"
#include "views/diskmap/DiskMapModel.h"
#include "views/diskmap/DiskMapView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <limits>

namespace {

// Handles events for `ms` milliseconds, or until `done` holds.
bool spin(int ms, const std::function<bool()>& done = {})
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done && done())
            return true;
        QThread::usleep(200);
    }
    return !done;
}

qint64 threadCpuNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

} // namespace

int diskmapDraw(const QStringList& args)
{
    const auto option = [&](const char* name, const QString& fallback) {
        const qsizetype at = args.indexOf(QLatin1String(name));
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    const int width = option("--width", QStringLiteral("900")).toInt();
    const int height = option("--height", QStringLiteral("620")).toInt();
    const int rounds = std::max(1, option("--rounds", QStringLiteral("7")).toInt());
    QList<qsizetype> counts;
    for (const QString& c : option("--counts", QStringLiteral("500,1000,2000,3000,4000,6000,8000,16000,32000,64000"))
                                .split(QLatin1Char(',')))
        counts << c.toLongLong();

    QTemporaryDir scratch;
    UserDefaults defaults(scratch.filePath(QStringLiteral("defaults.plist")));
    AppModelEnvironment env;
    env.defaults = &defaults;
    AppModel appModel(env);

    for (const bool mixed : {false, true}) {
        for (const qsizetype n : counts) {
            static const qint64 kMixed[] = {0, 4096, 4096, 4096, 4096, 8192, 8192};
            QList<DiskNode> files;
            files.reserve(n);
            qint64 sum = 0;
            for (qsizetype i = 0; i < n; ++i) {
                const qint64 size = mixed ? kMixed[i % 7] : 4096;
                sum += size;
                files << DiskNode(QStringLiteral("/bench/f%1").arg(i), QStringLiteral("f%1").arg(i), size, false,
                                  FileCategory::other, std::nullopt);
            }
            std::stable_sort(files.begin(), files.end(),
                             [](const DiskNode& a, const DiskNode& b) { return a.size() > b.size(); });
            const DiskNode folder(QStringLiteral("/bench"), QStringLiteral("bench"), sum, true, FileCategory::other,
                                  std::nullopt, false, files);
            DiskMapEnvironment mapEnv;
            mapEnv.defaults = &defaults;
            mapEnv.scan = [folder](const QString&, const CancelToken&, const DiskMapScanner::Progress&,
                                   const DiskMapScanner::ChildDone&) { return folder; };
            DiskMapView view(appModel, mapEnv);
            view.canvas()->setDrawnAsideFrom(std::numeric_limits<qsizetype>::max());
            view.resize(width, height);
            view.show();
            view.model().scan(QStringLiteral("/bench"));
            if (!spin(10000, [&] { return !view.model().isScanning(); }))
                return 1;
            QList<double> ms, cpuMs;
            for (int r = 0; r <= rounds; ++r) {
                spin(20);
                DiskMapCanvas* map = view.canvas();
                map->resize(map->width() + (r % 2 ? 1 : -1), map->height()); // unpainted yet
                if (map->isUpToDate())
                    return 1;
                QElapsedTimer t;
                t.start();
                const qint64 cpu = threadCpuNs();
                map->repaint();
                if (r > 0) { // the first round warms up
                    ms << double(t.nsecsElapsed()) / 1e6;
                    cpuMs << double(threadCpuNs() - cpu) / 1e6;
                }
            }
            std::sort(ms.begin(), ms.end());
            std::sort(cpuMs.begin(), cpuMs.end());
            std::printf("%s %lld median %.1f max %.1f ms, on the processor median %.1f max %.1f ms (map %dx%d)\n",
                        mixed ? "mixed" : "equal", (long long)n, ms[ms.size() / 2], ms.last(), cpuMs[cpuMs.size() / 2],
                        cpuMs.last(), view.canvas()->width(), view.canvas()->height());
            std::fflush(stdout);
        }
    }
    return 0;
}
