#pragma once
#include "models/CleanRecord.h"
#include "platform/UserDefaults.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>


// Loads and saves the cleanup history ("cleanHistory", JSON) and the all-time total
// ("totalFreedAllTime") in the user defaults.
namespace CleanHistoryStore {

constexpr int kMaxStoredRecords = 50;

struct Loaded {
    QList<CleanRecord> history;
    qint64 total = 0;
};

Loaded load(const UserDefaults& defaults);
// Stores at most the newest 50 records, and the total, in one write: the store holds both or,
// when the write fails, neither. Why the store could not keep them, or no value when it did.
// Saves of one store land in the order they were asked for (see LaterSave).
std::optional<QString> save(UserDefaults& defaults, const QList<CleanRecord>& history, qint64 total);

// A save asked for now and written later, away from the main thread (a history holding many items
// takes a while to encode and write). It takes its place among the saves of its store when it is
// made: one asked for after it that is written first holds its change, and it is then dropped.
class LaterSave {
public:
    LaterSave(UserDefaults& defaults, QList<CleanRecord> history, qint64 total);
    struct Outcome {
        bool superseded = false; // a later save was written first
        std::optional<QString> error; // why the store could not keep it
    };
    // Encodes and writes, from any thread.
    Outcome write() const;

private:
    UserDefaults::Writer m_writer;
    QString m_store;
    quint64 m_number = 0;
    QList<CleanRecord> m_history;
    qint64 m_total = 0;
};

// The journal of a run that moves a record's items, kept beside the settings while it runs: a
// clearing to the Trash ("clearing-<record id>.journal") writes each item to it, with its place in
// the Trash, before the item moves; a put-back ("putback-<record id>.journal") writes each item,
// with the bytes it takes, before it moves back, and each item it finds gone from the Trash. The
// owner removes it once the record is saved; one left by a crash or a kill is folded into the
// history at the next start (recover()), so that the history lists every item the run left in the
// Trash, and none that it took out.
class Journal {
public:
    enum class Kind { clearing, putBack };
    // Starts the journal of the run of `kind` over `record`, in `folder`; no value when it cannot
    // be written there. A put-back's journal goes on where an earlier one of the same record was
    // left.
    static std::shared_ptr<Journal> begin(const QString& folder, const CleanRecord& record, Kind kind = Kind::clearing);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // A clearing: `item` is about to move to the Trash. From any thread; false when it could not
    // be written.
    bool append(const TrashedItem& item);
    // A put-back: `item`, taking `bytes`, is about to move back.
    bool appendBack(const TrashedItem& item, qint64 bytes);
    // A put-back: `item` is no longer in the Trash.
    bool appendGone(const TrashedItem& item);
    // The run's record is saved: the journal goes.
    void remove();

private:
    Journal(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd;
    QString m_path;
};

// What recover() did.
struct Recovery {
    bool changed = false; // the history changed
    qint64 freed = 0; // bytes of the records it gave their size, which the all-time total lacks
    qint64 returned = 0; // bytes that went back, which the all-time total still counts
    QStringList journals; // the journals it read
    explicit operator bool() const { return changed; }
};

// Folds the journals that runs left in `folder` into `history`. Of a clearing: each item that lies
// in the Trash at its journalled place joins the record of its clearing (made anew from the
// journal when the history lacks it), and a record that had freed nothing yet gets the size its
// items take in the Trash; a record left with nothing, of a clearing that moved nothing, goes. An
// item that never reached the Trash has its record there removed (see Trash::forgetUnfilledRecord).
// Of a put-back (after the clearings): each item it was about to move back that is gone from the
// Trash went back and leaves its record with its bytes, and each it found gone leaves it, as
// takeBack() says; an item whose Trash can't be reached stays. The journals stay until
// removeJournals(), once the history is saved: an end before that leaves them to be read again,
// which gives the same history.
Recovery recover(const QString& folder, QList<CleanRecord>& history);
void removeJournals(const Recovery& recovery);

// What a put-back does to `record`: the items of `back` (which took `bytes`) went back and those
// of `gone` are no longer in the Trash; both leave the record, which keeps the rest to be put back
// later. When every item went back the record is restored and gives up its whole size; otherwise
// it gives up what went back, and it is restored once nothing of it is left out of its place.
// Items the record does not list are passed over. Returns the bytes the all-time total gives up.
qint64 takeBack(CleanRecord& record, const QSet<TrashedItem>& back, qint64 bytes, const QSet<TrashedItem>& gone);

// Where the record with `id` stands in `history`, or -1.
qsizetype indexOfRecord(const QList<CleanRecord>& history, const QUuid& id);

// The stored JSON form: an array of records, dates as seconds since 2001-01-01 UTC, uppercase
// UUIDs, "items" and "restored" left out when absent.
QByteArray encode(const QList<CleanRecord>& history);
// All or nothing: one malformed record fails the whole list.
std::optional<QList<CleanRecord>> decode(const QByteArray& json);

} // namespace CleanHistoryStore
