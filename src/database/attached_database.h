// The database a game controller works with: the file attached last, and
// whether the engine uses it. The command loop attaches, queries and writes
// it back; the main search thread adds the records of a finished search. One
// mutex keeps the two apart, so a query sees the records either before or
// after a search's recording, never half of it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "database/database_record.h"
#include "database/position_database.h"

namespace morrow {

class AttachedDatabase {
public:
    AttachedDatabase() = default;
    // Writes the records back to their file.
    ~AttachedDatabase();
    AttachedDatabase(const AttachedDatabase&) = delete;
    AttachedDatabase& operator=(const AttachedDatabase&) = delete;

    // Writes back the database attached before and replaces it by the one
    // stored at `path`. When that file is missing or cut short, its ".bak"
    // copy is read instead if it is complete (a save interrupted between
    // its two renames leaves exactly that). What cannot be read is left out
    // and not reported.
    void attach(const std::string& path);

    // Switching use off writes the records back; the database stays attached.
    void setInUse(bool inUse);

    // The stored result for a canonical key; nothing while the database is
    // not in use or none is attached (a missing key reads as (0, 0, 0)).
    std::optional<DatabaseResult> lookup(const DatabaseRecord& key) const;

    // Inserts the records in order when the database is in use; false (and
    // nothing changes) otherwise.
    bool insert(std::span<const DatabaseRecord> records);

    // Runs `read` while no search can record, with the attached database or
    // null when none is attached; false without running it when use is off.
    bool readInUse(const std::function<void(const PositionDatabase*)>& read) const;

    // writeBack of the attached database; false when none is attached.
    bool writeBack();

private:
    mutable std::mutex mutex;
    std::unique_ptr<PositionDatabase> database;
    bool use = false;
};

}  // namespace morrow
