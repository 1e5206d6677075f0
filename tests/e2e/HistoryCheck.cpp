// Reads what the program left in a home, as it lies on disk before any new start (see
// tests/support/HistoryAudit.h): passes (status 0) when every item in the Trash has its record
// there and a history record that offers it, every offered item is in the Trash, every record
// there has its item, the total is what the records hold (plus the given earlier total), and no
// journal and no temporary Trash record is left. Prints what it found, and every fault.
// Usage: history_check HOME [EARLIER_TOTAL]
#include "HistoryAudit.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: history_check HOME [EARLIER_TOTAL]\n");
        return 2;
    }
    const qint64 earlier = argc > 2 ? QByteArray(argv[2]).toLongLong() : 0;
    const HistoryAudit::Report report = HistoryAudit::audit(QString::fromLocal8Bit(argv[1]), earlier);
    for (const QString& fault : report.faults.mid(0, 20))
        std::printf("FAULT: %s\n", qPrintable(fault));
    std::printf("%lld items in the Trash, %lld history records offering %lld, total %lld\n",
                static_cast<long long>(report.inTrash), static_cast<long long>(report.records),
                static_cast<long long>(report.listed), static_cast<long long>(report.total));
    return report.faults.isEmpty() ? 0 : 1;
}
