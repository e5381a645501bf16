/*
 * Helpers for the reliability tests that build driver and device catalogues, change them from
 * outside the program and read back what they hold. Files are altered the way other tools would
 * alter them: written over in place, given new modification times, moved over, given a new SQLite
 * header change counter, or changed by SQL run straight through the engine. StateOf then reports
 * the integrity checks and a column's values. HelperRun starts the reliability helper program and
 * keeps its first output line until the test kills it or waits for it to exit.
 */
#include "CatalogueFiles.h"

#include "CatalogueWriter.h"
#include "TestSupport.h"
#include "db/NativeFile.h"

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <functional>

#if defined(Q_OS_WIN)
#include <windows.h>

#include <QDir>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace quarrow::test {

namespace {

// Every driver row differs only in its first field; the other seven fields hold the same fixed
// values.
QStringList driverRow(const QString& name) {
    return {name,
            QStringLiteral("Видеокарта"),
            QStringLiteral("Windows XP"),
            QStringLiteral("12 МБ"),
            QStringLiteral("1.0"),
            QStringLiteral("example.com/a.zip"),
            QStringLiteral("http://example.com/a.zip"),
            QStringLiteral("2026.4")};
}

// Most significant byte first, as the SQLite header stores its integers: 0x01020304 becomes 01 02
// 03 04.
void putBigEndian32(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

}  // namespace

void WriteDrivers(const QString& path, const QStringList& names) {
    CatalogueTable table{DriverCatalogueColumns(), {}};
    for (const QString& name : names) table.rows.append(driverRow(name));
    WriteDriverCatalogue(path, QStringLiteral("kavrel"), table);
}

void WriteDevices(const QString& path, const QStringList& devices, const QList<int>& codes) {
    CatalogueTable table{{QStringLiteral("Код"), QStringLiteral("device")}, {}};
    for (int r = 0; r < devices.size(); ++r) {
        // A row with no matching entry in `codes` is numbered by its position: devices {a, b, c}
        // with codes {7} give 7, 2 and 3.
        table.rows.append({QString::number(r < codes.size() ? codes[r] : r + 1), devices[r]});
    }
    WriteDeviceCatalogue(path, QStringLiteral("kavrel"), table);
}

QByteArray ReadWhole(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ReadWrite does not truncate, so resize drops any longer old tail. The file stays the same file
// rather than being removed and created again. If it cannot be opened, nothing is written.
void WriteInPlace(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (file.open(QIODevice::ReadWrite)) {
        file.write(content);
        file.resize(content.size());
    }
}

QString RunSql(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    QString error;
    char* message = nullptr;
    // If the open fails, `message` stays null and the error comes from sqlite3_errmsg on the
    // handle that sqlite3_open_v2 still returns.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        error =
            message != nullptr ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_free(message);
    sqlite3_close(db);
    return error;
}

FileState StateOf(const QString& path, const QString& table, const QString& column) {
    FileState state;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Returns an empty string on success. sqlite3_finalize reports an error from the last step, so
    // a failed step also shows in the result.
    const auto run = [&db](const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            return QString::fromUtf8(sqlite3_errmsg(db));
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
        const int rc = sqlite3_finalize(stmt);
        return rc == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(db));
    };
    const auto text = [](sqlite3_stmt* s) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    };
    QStringList integrity;
    // integrity_check returns one row per problem, or a single "ok"; the rows are joined by
    // newlines unless preparing or finalizing failed.
    state.integrity = run(QStringLiteral("PRAGMA integrity_check"),
                          [&](sqlite3_stmt* s) { integrity.append(text(s)); });
    if (state.integrity.isEmpty()) state.integrity = integrity.join(u'\n');
    sqlite3_close(db);
    // The FTS5 check writes to the file, so it needs a read-write connection and runs only when
    // the engine's own check passed.
    if (state.integrity == u"ok") {
        // The index's own check, which compares it with its table too.
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const QString check = run(QStringLiteral("INSERT INTO \"%1_trigram\"(\"%1_trigram\", rank) "
                                                 "VALUES ('integrity-check', 1)")
                                      .arg(table),
                                  {});
        if (!check.isEmpty()) state.integrity = QStringLiteral("index: ") + check;
        sqlite3_close(db);
    }
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Values are read even when a check failed, and errors from this query are dropped.
    run(QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY rowid").arg(column, table),
        [&](sqlite3_stmt* s) { state.values.append(text(s)); });
    sqlite3_close(db);
    return state;
}

std::int64_t ModifiedNs(const QString& path) { return StatusOf(path).modifiedNs; }

#if defined(Q_OS_WIN)

bool SetModifiedNs(const QString& path, std::int64_t nanoseconds) {
    const HANDLE file =
        CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                    FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // FILETIME counts 100 ns ticks from its own epoch, so 1500 ns becomes 15 ticks plus
    // kUnixEpochTicks. The 64-bit count is then split into low and high 32-bit halves.
    const auto ticks = std::uint64_t(nanoseconds / 100 + kUnixEpochTicks);
    const FILETIME written{DWORD(ticks), DWORD(ticks >> 32)};
    const bool done = SetFileTime(file, nullptr, nullptr, &written) != 0;
    if (!done) {
        qWarning("cannot set the time of %s: %s", qPrintable(path),
                 qPrintable(qt_error_string(int(GetLastError()))));
    }
    CloseHandle(file);
    return done;
}

bool MoveOver(const QString& from, const QString& to) {
    return MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING) != 0;
}

#else

bool SetModifiedNs(const QString& path, std::int64_t nanoseconds) {
    // UTIME_OMIT leaves the access time alone; only the second entry sets the modification time.
    // For example, 1234567890123456789 ns splits into 1234567890 s and 123456789 ns.
    const timespec times[2] = {
        {0, UTIME_OMIT}, {time_t(nanoseconds / 1'000'000'000), long(nanoseconds % 1'000'000'000)}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool MoveOver(const QString& from, const QString& to) {
    // rename replaces an existing target in one step.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

#endif

std::uint32_t ChangeCounterOf(const QString& path) {
    // The header is 100 bytes; a shorter file gives 0. The counter is the big-endian word at bytes
    // 24 to 27, so 00 00 01 02 gives 258.
    const QByteArray header = ReadWhole(path).left(100);
    if (header.size() < 100) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(header.constData());
    return std::uint32_t(bytes[24]) << 24 | std::uint32_t(bytes[25]) << 16 |
           std::uint32_t(bytes[26]) << 8 | std::uint32_t(bytes[27]);
}

void SetChangeCounter(const QString& path, std::uint32_t counter) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) return;
    unsigned char bytes[4];
    putBigEndian32(bytes, counter);
    // The header's size in pages counts while the field at 92 holds the
    // change counter too.
    for (const qint64 offset : {24, 92}) {
        file.seek(offset);
        file.write(reinterpret_cast<const char*>(bytes), 4);
    }
}

// Output is gathered until a newline arrives or 30 s pass with nothing to read. If the helper
// prints nothing, line_ stays empty.
HelperRun::HelperRun(const QStringList& arguments) {
    process_.start(QStringLiteral(RELIABILITY_HELPER), arguments);
    while (!line_.contains('\n') && process_.waitForReadyRead(30000)) {
        line_ += process_.readAllStandardOutput();
    }
    // Windows ends the helper's lines with CR LF.
    line_ = line_.trimmed();
}

HelperRun::~HelperRun() {
    // The helper is killed only if it is still running.
    if (process_.state() != QProcess::NotRunning) kill();
}

void HelperRun::kill() {
    process_.kill();
    process_.waitForFinished(30000);
}

int HelperRun::waitForExit() {
    // The helper's standard input is closed first, so it sees end of input if it reads there.
    process_.closeWriteChannel();
    process_.waitForFinished(30000);
    return process_.exitCode();
}

}  // namespace quarrow::test
