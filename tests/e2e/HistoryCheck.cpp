// Reads what the program left in a home, as it lies on disk before any new start: the stored
// history and total, the journals beside the settings, and the desktop Trash. Passes (status 0)
// when every item in the Trash has its record there and a history record that lists it, every
// record there has its item, the total is what the records hold (plus the given earlier total), and
// no journal and no temporary Trash record is left. Prints what it found, and every fault.
// Usage: history_check HOME [EARLIER_TOTAL]
#include "platform/UserDefaults.h"
#include "services/CleanHistoryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstdio>

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: history_check HOME [EARLIER_TOTAL]\n");
        return 2;
    }
    const QString home = QString::fromLocal8Bit(argv[1]);
    const qint64 earlier = argc > 2 ? QByteArray(argv[2]).toLongLong() : 0;
    const QString config = home + QStringLiteral("/.config/dustlet");
    const QString trash = home + QStringLiteral("/.local/share/Trash");
    int faults = 0;
    const auto fault = [&faults](const QString& text) {
        if (++faults <= 20)
            std::printf("FAULT: %s\n", qPrintable(text));
    };

    UserDefaults defaults(config + QStringLiteral("/defaults.plist"));
    const CleanHistoryStore::Loaded stored = CleanHistoryStore::load(defaults);
    QSet<QString> recorded;
    qint64 held = 0;
    for (const CleanRecord& record : stored.history) {
        if (!record.restored.value_or(false))
            held += record.freed;
        for (const TrashedItem& item : record.items.value_or(QList<TrashedItem>())) {
            recorded.insert(QFileInfo(item.trashPath).fileName());
            if (!QFileInfo(item.trashPath).exists() && !QFileInfo(item.trashPath).isSymLink())
                fault(QStringLiteral("the history lists %1, which is not in the Trash").arg(item.trashPath));
        }
        if (record.items && !record.trashed)
            fault(QStringLiteral("record %1 lists items but is not a Trash record").arg(record.targetName));
    }
    const QStringList inTrash = entries(trash + QStringLiteral("/files"));
    const QStringList records = entries(trash + QStringLiteral("/info"));
    for (const QString& name : inTrash) {
        if (!records.contains(name + QStringLiteral(".trashinfo")))
            fault(name + QStringLiteral(" is in the Trash without its record there"));
        if (!recorded.contains(name))
            fault(name + QStringLiteral(" is in the Trash without a history record"));
    }
    for (const QString& name : records) {
        if (!name.endsWith(QLatin1String(".trashinfo")))
            fault(name + QStringLiteral(" is left in the Trash's records"));
        else if (!inTrash.contains(name.chopped(10)))
            fault(name + QStringLiteral(" has no item in the Trash"));
    }
    for (const QString& name : entries(config))
        if (name.endsWith(QLatin1String(".journal")))
            fault(QStringLiteral("the journal %1 is left").arg(name));
    if (stored.total != earlier + held)
        fault(QStringLiteral("the total is %1, the records hold %2 (and %3 earlier)")
                  .arg(stored.total)
                  .arg(held)
                  .arg(earlier));
    if (!inTrash.isEmpty() && held < 1)
        fault(QStringLiteral("the items in the Trash are recorded as freeing nothing"));
    std::printf("%lld items in the Trash, %lld history records listing %lld, total %lld\n",
                static_cast<long long>(inTrash.size()), static_cast<long long>(stored.history.size()),
                static_cast<long long>(recorded.size()), static_cast<long long>(stored.total));
    return faults == 0 ? 0 : 1;
}
