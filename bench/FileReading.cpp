#include "FileReading.h"

#include "db/ReadAheadVfs.h"
#include "db/Sqlite.h"

#include <sqlite3.h>
#include <QByteArray>
#include <stdexcept>

namespace quarrow::bench {

namespace {

// Room for the file to grow while it is mapped.
constexpr qint64 kRoomToGrow = qint64(64) << 20;
// More than any catalogue the benchmarks build.
constexpr qint64 kMostMappedBytes = qint64(2) << 30;

// The program's file layer without reading ahead, under the name of the one
// that reads ahead. The engine looks file layers up by name from the start
// of its list and registers a layer that is not the default second, so this
// one is found before the program's own.
sqlite3_vfs& pageByPageLayer() {
    static sqlite3_vfs layer = [] {
        const char* readAheadName = ReadAheadVfsName();
        sqlite3_vfs copy = *sqlite3_vfs_find(GuardedVfsName());
        copy.zName = readAheadName;
        copy.pNext = nullptr;
        return copy;
    }();
    return layer;
}

void shadowReadAhead() {
    sqlite3_vfs_register(&pageByPageLayer(), 0);
    if (sqlite3_vfs_find(ReadAheadVfsName()) != &pageByPageLayer()) {
        throw std::runtime_error("the file layer that reads ahead cannot be set aside");
    }
}

}  // namespace

FileReadingScope::FileReadingScope(FileReading way) {
    if (way == FileReading::ReadAhead) return;
    shadowReadAhead();
    shadowing_ = true;
}

FileReadingScope::~FileReadingScope() {
    if (shadowing_) sqlite3_vfs_unregister(&pageByPageLayer());
}

void MapWholeFile(sqlite3* db, qint64 fileBytes) {
    const QByteArray sql = "PRAGMA mmap_size = " + QByteArray::number(fileBytes + kRoomToGrow);
    Statement pragma(db, sql.constData());
    pragma.step();
}

void ReadEveryFile(FileReading way) {
    if (way == FileReading::ReadAhead) return;
    if (way == FileReading::MemoryMapped &&
        sqlite3_config(SQLITE_CONFIG_MMAP_SIZE, kMostMappedBytes, kMostMappedBytes) != SQLITE_OK) {
        throw std::runtime_error("the engine has started; it maps no files by default any more");
    }
    shadowReadAhead();
}

}  // namespace quarrow::bench
