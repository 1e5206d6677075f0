#include "services/Restorer.h"

#include "platform/Background.h"
#include "services/Scanner.h"

#include <QFile>
#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>

PutBackLog::State PutBackLog::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

void PutBackLog::wentBack(const TrashedItem& item, qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_state.back.append(item);
    m_state.bytes += bytes;
    m_backBytes.store(m_state.bytes, std::memory_order_release);
    m_backCount.store(m_state.back.size(), std::memory_order_release);
}

void PutBackLog::wasGone(const TrashedItem& item)
{
    QMutexLocker lock(&m_mutex);
    m_state.gone.append(item);
}

void PutBackLog::stayed(const TrashedItem& item, const Trash::PutBackResult& result)
{
    QMutexLocker lock(&m_mutex);
    m_state.stayed.append(Stayed{item, result});
}

namespace Restorer {

QFuture<void> putBack(QList<TrashedItem> items, PutItemBack putItemBack,
                      std::shared_ptr<CleanHistoryStore::Journal> journal, PutBackLogPtr log)
{
    return QtConcurrent::run(&Background::utility(),
                             [items = std::move(items), putItemBack = std::move(putItemBack),
                              journal = std::move(journal), log = std::move(log)] {
        for (const TrashedItem& item : items) {
            if (log->isStopped())
                return;
            qint64 bytes = 0;
            int journalError = 0;
            // Measured where it lies, and in the journal before it moves: a kill right after the
            // move leaves the next start to take it and its bytes out of the record.
            const Trash::BeforeMove announce = [&](const QString& trashPath) {
                bytes = Scanner::freeableSize({QFile::encodeName(trashPath)});
                if (!journal || journal->appendBack(item, bytes))
                    return true;
                journalError = errno != 0 ? errno : EIO;
                return false;
            };
            errno = 0;
            Trash::PutBackResult result = putItemBack(item.trashPath, item.original, announce);
            if (result) {
                log->wentBack(item, bytes);
            } else if (result.outcome == Trash::PutBackResult::Outcome::notInTrash) {
                if (journal)
                    journal->appendGone(item);
                log->wasGone(item);
            } else {
                if (journalError != 0)
                    result.error = journalError; // why it was kept from moving
                log->stayed(item, result);
            }
        }
    });
}

} // namespace Restorer
