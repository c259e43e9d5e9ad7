// Fuzzes the database loader: the input is a database file. Whatever it
// holds, loading it and then looking up, merging and re-inserting its
// records must stay inside the record buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "database/database_record.h"
#include "database/position_database.h"
#include "scratch_folder.h"

using namespace morrow;

namespace {

std::string databasePath;

void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The file is rewritten for every input.
    databasePath = (fuzzing::makeScratchFolder("morrow-fuzz-db") / "fuzz.db").string();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(databasePath.c_str(), "wb");
    require(file != nullptr);
    require(std::fwrite(data, 1, size, file) == size);
    std::fclose(file);

    PositionDatabase loaded(databasePath);
    loaded.loadFile();
    PositionDatabase merged("");
    for (const DatabaseRecord& record : loaded.records()) {
        require(record.bytes.size() == 4 + recordKeyLength(record) + recordValueLength(record));
        loaded.findRecord(record);
        merged.insertRecord(record);
    }
    // Inserting keeps the records in strict key order, and every loaded
    // record is found again under its canonical key, which canonicalising
    // a second time leaves as it is.
    for (std::size_t i = 1; i < merged.recordCount(); ++i)
        require(keyBefore(merged.records()[i - 1], merged.records()[i]));
    for (DatabaseRecord record : loaded.records()) {
        canonicalise(record);
        DatabaseRecord again = record;
        canonicalise(again);
        require(again.bytes == record.bytes);
        require(std::binary_search(merged.records().begin(), merged.records().end(), record, keyBefore));
    }
    return 0;
}
