#pragma once

#include <QtGlobal>

struct sqlite3;

namespace quarrow::bench {

// The ways the engine can read a catalogue file, to measure the program's
// own (ahead, in large pieces, through its file layer) against the others.
// Connections name the program's layer when they open their file; the other
// ways put the same layer without reading ahead under that name, so that
// the program runs unchanged.
enum class FileReading {
    ReadAhead,     // the program's own way
    PageByPage,    // the engine reads one page at a time
    MemoryMapped,  // page by page, and the engine maps the file (PRAGMA mmap_size)
};

// Connections opened while it lives read their file `way`; a memory-mapped
// one also needs MapWholeFile once it is open.
class FileReadingScope {
public:
    explicit FileReadingScope(FileReading way);
    ~FileReadingScope();
    FileReadingScope(const FileReadingScope&) = delete;
    FileReadingScope& operator=(const FileReadingScope&) = delete;

private:
    bool shadowing_ = false;
};

// Asks the engine to map the whole file of `db` into memory, with room to
// grow; it keeps to its own limit (SQLITE_MAX_MMAP_SIZE) and reads what lies
// beyond as before.
void MapWholeFile(sqlite3* db, qint64 fileBytes);

// For a whole process: every connection opened from now on reads its file
// `way`. A memory-mapped way must be chosen before the engine first starts.
void ReadEveryFile(FileReading way);

}  // namespace quarrow::bench
