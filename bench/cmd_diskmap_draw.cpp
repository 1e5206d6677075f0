// dustlet-bench diskmap-draw …: what the map of a folder of N items costs the main thread (see
// gui/diskmap_draw.cpp). Runs dustlet-bench-gui from the same folder in place of this process.
#include "BenchCommand.h"

static Bench::Register reg("diskmap-draw", "[--width W --height H] [--counts N,N,…] [--rounds R]",
                           [](const QStringList& args) {
    return Bench::runInstead("dustlet-bench-gui", "diskmap-draw", args);
});
