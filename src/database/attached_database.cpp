/*
 * Guards one replaceable database and its in-use flag with a single non-recursive mutex. attach
 * loads the new file before locking; the other methods lock first. lookup, insert and readInUse
 * give up while the flag is off, whereas writeBack saves regardless of it.
 */
#include "database/attached_database.h"

#include <utility>

namespace morrow {

AttachedDatabase::~AttachedDatabase() { writeBack(); }

void AttachedDatabase::attach(const std::string& path) {
    auto fresh = std::make_unique<PositionDatabase>(path);
    // Read before taking the lock: a search that records meanwhile adds to
    // the database being replaced, and that one is written back below.
    fresh->loadFileOrBackup();
    std::lock_guard lock(mutex);
    // Calls the database directly, because this class's own writeBack would lock the mutex a
    // second time.
    if (database) database->writeBack();
    database = std::move(fresh);
}

void AttachedDatabase::setInUse(bool inUse) {
    std::lock_guard lock(mutex);
    use = inUse;
    if (!use && database) database->writeBack();
}

std::optional<DatabaseResult> AttachedDatabase::lookup(const DatabaseRecord& key) const {
    std::lock_guard lock(mutex);
    if (!use || !database) return std::nullopt;
    return database->findRecord(key);
}

bool AttachedDatabase::insert(std::span<const DatabaseRecord> records) {
    std::lock_guard lock(mutex);
    if (!use || !database) return false;
    for (const DatabaseRecord& record : records) database->insertRecord(record);
    return true;
}

bool AttachedDatabase::readInUse(const std::function<void(const PositionDatabase*)>& read) const {
    std::lock_guard lock(mutex);
    if (!use) return false;
    // The pointer holds only during the call: a later attach destroys the database it points to.
    read(database.get());
    return true;
}

bool AttachedDatabase::writeBack() {
    std::lock_guard lock(mutex);
    return database && database->writeBack();
}

}  // namespace morrow
