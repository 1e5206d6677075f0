#pragma once
// What a run of the program left in a home, as it lies on disk: the stored history and total, the
// journals beside the settings, and the desktop Trash. For the programs that link the cleanup
// core (the end-to-end history check and the crash tests).
#include "platform/UserDefaults.h"
#include "services/CleanHistoryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace HistoryAudit {

struct Report {
    QStringList faults;
    qsizetype inTrash = 0; // items in the Trash
    qsizetype records = 0;
    qsizetype listed = 0; // items the records offer to put back
    qint64 total = 0; // the stored all-time total
};

inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Faults unless: every item in the Trash has its record there and a history record that offers it
// (one not restored), every item such a record offers lies in the Trash, every record there has
// its item, the total is what the records hold (plus `earlier`), and no journal and no temporary
// Trash record is left.
inline Report audit(const QString& home, qint64 earlier = 0)
{
    Report report;
    const QString config = home + QStringLiteral("/.config/dustlet");
    const QString trash = home + QStringLiteral("/.local/share/Trash");
    UserDefaults defaults(config + QStringLiteral("/defaults.plist"));
    const CleanHistoryStore::Loaded stored = CleanHistoryStore::load(defaults);
    report.records = stored.history.size();
    report.total = stored.total;
    QSet<QString> recorded;
    qint64 held = 0;
    for (const CleanRecord& record : stored.history) {
        if (record.items && !record.trashed)
            report.faults << QStringLiteral("record %1 lists items but is not a Trash record").arg(record.targetName);
        // A restored record keeps its list, and offers nothing.
        if (record.restored.value_or(false))
            continue;
        held += record.freed;
        for (const TrashedItem& item : record.items.value_or(QList<TrashedItem>())) {
            recorded.insert(QFileInfo(item.trashPath).fileName());
            if (!QFileInfo::exists(item.trashPath) && !QFileInfo(item.trashPath).isSymLink())
                report.faults << QStringLiteral("the history lists %1, which is not in the Trash").arg(item.trashPath);
        }
    }
    report.listed = recorded.size();
    const QStringList inTrash = entries(trash + QStringLiteral("/files"));
    const QStringList records = entries(trash + QStringLiteral("/info"));
    report.inTrash = inTrash.size();
    for (const QString& name : inTrash) {
        if (!records.contains(name + QStringLiteral(".trashinfo")))
            report.faults << name + QStringLiteral(" is in the Trash without its record there");
        if (!recorded.contains(name))
            report.faults << name + QStringLiteral(" is in the Trash without a history record");
    }
    for (const QString& name : records) {
        if (!name.endsWith(QLatin1String(".trashinfo")))
            report.faults << name + QStringLiteral(" is left in the Trash's records");
        else if (!inTrash.contains(name.chopped(10)))
            report.faults << name + QStringLiteral(" has no item in the Trash");
    }
    for (const QString& name : entries(config))
        if (name.endsWith(QLatin1String(".journal")))
            report.faults << QStringLiteral("the journal %1 is left").arg(name);
    if (stored.total != earlier + held)
        report.faults << QStringLiteral("the total is %1, the records hold %2 (and %3 earlier)")
                             .arg(stored.total)
                             .arg(held)
                             .arg(earlier);
    if (!inTrash.isEmpty() && held < 1)
        report.faults << QStringLiteral("the items in the Trash are recorded as freeing nothing");
    return report;
}

} // namespace HistoryAudit
