#include "database/position_database.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>

#include "platform/files.h"

namespace morrow {

namespace {

const char* const kBackupSuffix = ".bak";
const char* const kTemporarySuffix = ".tmp";

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

bool readExact(std::FILE* file, std::uint8_t* data, std::size_t size) {
    return std::fread(data, 1, size, file) == size;
}

// Reads records until `count` are read or the file ends; true when all were
// complete. Each record is sized by the lengths it declares, whatever they
// are, so no length in the file can overrun a buffer.
bool readRecords(std::FILE* file, std::uint32_t count, std::vector<DatabaseRecord>& records) {
    std::vector<std::uint8_t> scratch;
    for (std::uint32_t i = 0; i < count; ++i) {
        scratch.resize(2);
        if (!readExact(file, scratch.data(), 2)) return false;
        const std::size_t keyLength = scratch[0] | (scratch[1] << 8);
        // The key and the value length after it.
        scratch.resize(4 + keyLength);
        if (!readExact(file, scratch.data() + 2, keyLength + 2)) return false;
        const std::size_t valueLength = scratch[2 + keyLength] | (scratch[3 + keyLength] << 8);
        scratch.resize(4 + keyLength + valueLength);
        if (!readExact(file, scratch.data() + 4 + keyLength, valueLength)) return false;
        records.push_back(DatabaseRecord{scratch});
    }
    return true;
}

}  // namespace

std::size_t PositionDatabase::lowerBound(const DatabaseRecord& key) const {
    // Written out rather than std::lower_bound: a loaded file may be unsorted,
    // and the search must stay well defined (merely missing) on such an array.
    std::size_t low = 0;
    std::size_t high = records_.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (keyBefore(records_[middle], key))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

DatabaseResult PositionDatabase::findRecord(const DatabaseRecord& key) const {
    const std::size_t index = lowerBound(key);
    if (index == records_.size() || !sameKey(records_[index], key)) return {};
    return readResult(records_[index]);
}

void PositionDatabase::insertRecord(DatabaseRecord record) {
    canonicalise(record);
    const std::size_t index = lowerBound(record);
    if (index < records_.size() && sameKey(records_[index], record)) {
        DatabaseRecord& stored = records_[index];
        if (&chooseRecord(stored, record) == &record) stored = std::move(record);
    } else {
        records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(index), std::move(record));
    }
    dirty_ = true;
}

bool PositionDatabase::loadFile() { return loadFrom(path_); }

bool PositionDatabase::loadFileOrBackup() {
    if (loadFrom(path_)) return true;
    // Read apart first: an incomplete copy must not replace what the file gave.
    PositionDatabase backup(path_);
    if (!backup.loadFrom(path_ + kBackupSuffix)) return false;
    *this = std::move(backup);
    return true;
}

bool PositionDatabase::loadFrom(const std::string& filePath) {
    const FileHandle file(openFileForReading(filePath));
    if (!file) return false;
    records_.clear();
    dirty_ = false;
    std::uint8_t header[4];
    if (!readExact(file.get(), header, sizeof header)) return false;
    const std::uint32_t count = static_cast<std::uint32_t>(header[0]) | static_cast<std::uint32_t>(header[1]) << 8 |
                                static_cast<std::uint32_t>(header[2]) << 16 | static_cast<std::uint32_t>(header[3]) << 24;
    return readRecords(file.get(), count, records_);
}

bool PositionDatabase::writeTemporaryFile(const std::string& temporaryPath) const {
    DurableFile file(temporaryPath);
    if (!file.isOpen()) return false;
    const auto count = static_cast<std::uint32_t>(records_.size());
    const std::uint8_t header[4] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
                                    static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    file.write(header, sizeof header);
    for (const DatabaseRecord& record : records_) file.write(record.bytes.data(), record.bytes.size());
    return file.commit();
}

bool PositionDatabase::saveFile() {
    if (!dirty_) return true;
    // The record count must fit its u32 field.
    if (path_.empty() || records_.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    if (isReadOnlyFile(path_)) return false;

    const std::string temporaryPath = path_ + kTemporarySuffix;
    if (!writeTemporaryFile(temporaryPath)) {
        removeFile(temporaryPath);
        return false;
    }
    // Only now, with the new contents safely on disk, does the old file move
    // to the backup name (replacing the old backup in one step), and the new
    // one take its place.
    const bool replaced =
        (!fileExists(path_) || replaceFile(path_, path_ + kBackupSuffix)) && replaceFile(temporaryPath, path_);
    if (!replaced) {
        removeFile(temporaryPath);
        return false;
    }
    dirty_ = false;
    return true;
}

bool PositionDatabase::writeBack() {
    if (path_.empty()) return false;
    for (std::size_t i = 1; i < records_.size(); ++i)
        if (keyBefore(records_[i], records_[i - 1])) return false;
    return saveFile();
}

}  // namespace morrow
