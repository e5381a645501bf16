#include "FileReading.h"

#include "db/Sqlite.h"

#include <sqlite3.h>
#include <QByteArray>
#include <cstring>
#include <stdexcept>

namespace quarrow::bench {

namespace {

// Room for the file to grow while it is mapped.
constexpr qint64 kRoomToGrow = qint64(64) << 20;
// More than any catalogue the benchmarks build.
constexpr qint64 kMostMappedBytes = qint64(2) << 30;

}  // namespace

void MapWholeFile(sqlite3* db, qint64 fileBytes) {
    // For a 100 MB file this asks for 100 MB + 64 MB, that is 171,966,464 bytes.
    const QByteArray sql = "PRAGMA mmap_size = " + QByteArray::number(fileBytes + kRoomToGrow);
    Statement pragma(db, sql.constData());
    pragma.step();
}

void MapEveryFile() {
    // sqlite3_config fails once the library is initialised; here both the default and the upper
    // mapping size become 2 GiB.
    if (sqlite3_config(SQLITE_CONFIG_MMAP_SIZE, kMostMappedBytes, kMostMappedBytes) != SQLITE_OK) {
        throw std::runtime_error("the engine has started; it maps no files by default any more");
    }
}

void MapEveryFileWhenAsked(int& argc, char** argv) {
    int kept = 1;
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--memory-mapped") == 0) {
            asked = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    if (asked) MapEveryFile();
}

}  // namespace quarrow::bench
