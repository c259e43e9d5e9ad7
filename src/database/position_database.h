// The position database: records sorted by key in memory, persisted in one
// flat little-endian file (u32 record count, then the records back to back)
// that is rewritten only when something changed, the previous version kept
// under the same name with ".bak" appended.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "database/database_record.h"

namespace morrow {

class PositionDatabase {
public:
    explicit PositionDatabase(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    std::size_t recordCount() const { return records_.size(); }
    const std::vector<DatabaseRecord>& records() const { return records_; }
    // The records differ from the file.
    bool dirty() const { return dirty_; }

    // The result stored under the key of `key` (already canonical), or
    // (0, 0, 0) when the key is absent.
    DatabaseResult findRecord(const DatabaseRecord& key) const;

    // Canonicalises the record's key, then adds the record at its sorted place
    // or merges it with the stored one by chooseRecord. Marks the database dirty.
    void insertRecord(DatabaseRecord record);

    // Replaces the records by the file's, taken as they are (not re-sorted).
    // False when the file cannot be opened (records untouched) or ends before
    // its last record (the complete records read so far are kept).
    bool loadFile();

    // loadFile, or, when that fails (a missing, unreadable or cut-short file)
    // and the ".bak" copy is complete, the copy's records (the database keeps
    // its own path). True when a complete file, the database's or its copy,
    // was read.
    bool loadFileOrBackup();

    // Writes the file when dirty. The new contents go to a temporary file in
    // the same folder and reach the disk before the old file is renamed to
    // the ".bak" name and the new one into place, so a crash at any moment
    // leaves a complete database in the file or in its ".bak". A file that
    // cannot be written to (read-only) is left as it is. False (still dirty,
    // the file untouched) when any step fails.
    bool saveFile();

    // saveFile, unless the records are out of key order (lookups in such a
    // file may miss, and it is never overwritten) or the path is empty.
    bool writeBack();

private:
    bool loadFrom(const std::string& file);
    // Index of the first record whose key is not before `key`.
    std::size_t lowerBound(const DatabaseRecord& key) const;
    bool writeTemporaryFile(const std::string& temporaryPath) const;

    std::string path_;
    bool dirty_ = false;
    std::vector<DatabaseRecord> records_;
};

}  // namespace morrow
