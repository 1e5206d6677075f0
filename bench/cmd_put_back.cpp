// dustlet-bench put-back …: Put Back of a cleanup of many files from the About window, and what it
// costs the main thread (see gui/put_back.cpp). Runs dustlet-bench-gui from the same folder in
// place of this process.
#include "BenchCommand.h"

static Bench::Register reg("put-back", "[--items N] [--busy]", [](const QStringList& args) {
    return Bench::runInstead("dustlet-bench-gui", "put-back", args);
});
