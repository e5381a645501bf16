/*
 * Wraps the engine's default file system layer in one that forwards every call to it, except that
 * opening a journal, super-journal, subjournal or write-ahead log is refused when something other
 * than a regular file already exists at its name. registerLayer builds the wrapper once, copying
 * the default layer's file object size and path limit so that the default layer's own files fit in
 * it. GuardedVfsName registers it before returning the name, so any connection that names it finds
 * it registered.
 */
#include "GuardedVfs.h"

#include "NativeFile.h"

#include <sqlite3.h>
#include <QString>

#include <mutex>

namespace quarrow {

namespace {

// The default layer, set by registerLayer before the wrapper is registered; every forwarding
// function below reads it.
sqlite3_vfs* underlyingVfs = nullptr;

// Journals and logs beside a database: a name that stands for anything but
// a regular file there is not the engine's to open.
bool refusedCompanion(const char* name, int flags) {
    constexpr int kCompanions = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL |
                                SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_SUBJOURNAL;
    // A null name, or a file of any other kind such as the database itself, passes through
    // unchecked.
    if (name == nullptr || (flags & kCompanions) == 0) return false;
    const FileStatus status = EntryStatusOf(QString::fromUtf8(name));
    // A companion that does not exist yet passes, so the engine can still create it.
    return status.exists && !status.regular;
}

int openFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    // Cleared first so that a refused open leaves the engine no methods to call on the file.
    file->pMethods = nullptr;
    if (refusedCompanion(name, flags)) return SQLITE_CANTOPEN;
    return underlyingVfs->xOpen(underlyingVfs, name, file, flags, outFlags);
}

int deleteFile(sqlite3_vfs*, const char* name, int syncDir) {
    return underlyingVfs->xDelete(underlyingVfs, name, syncDir);
}

int accessFile(sqlite3_vfs*, const char* name, int flags, int* result) {
    return underlyingVfs->xAccess(underlyingVfs, name, flags, result);
}

int fullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return underlyingVfs->xFullPathname(underlyingVfs, name, size, out);
}

void* dlOpen(sqlite3_vfs*, const char* name) { return underlyingVfs->xDlOpen(underlyingVfs, name); }

void dlError(sqlite3_vfs*, int size, char* message) {
    underlyingVfs->xDlError(underlyingVfs, size, message);
}

void (*dlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
    return underlyingVfs->xDlSym(underlyingVfs, library, symbol);
}

void dlClose(sqlite3_vfs*, void* library) { underlyingVfs->xDlClose(underlyingVfs, library); }

int randomness(sqlite3_vfs*, int size, char* out) {
    return underlyingVfs->xRandomness(underlyingVfs, size, out);
}

int sleepFor(sqlite3_vfs*, int microseconds) {
    return underlyingVfs->xSleep(underlyingVfs, microseconds);
}

int currentTime(sqlite3_vfs*, double* now) {
    return underlyingVfs->xCurrentTime(underlyingVfs, now);
}

int lastError(sqlite3_vfs*, int size, char* message) {
    return underlyingVfs->xGetLastError(underlyingVfs, size, message);
}

int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    if (underlyingVfs->iVersion >= 2 && underlyingVfs->xCurrentTimeInt64 != nullptr) {
        return underlyingVfs->xCurrentTimeInt64(underlyingVfs, now);
    }
    // The fallback turns days into milliseconds: 2.5 days gives 2.5 × 86,400,000 = 216,000,000.
    double days = 0;
    const int rc = underlyingVfs->xCurrentTime(underlyingVfs, &days);
    *now = sqlite3_int64(days * 86400000.0);
    return rc;
}

constexpr const char* kGuardedName = "quarrow-guarded";

void registerLayer() {
    // call_once makes concurrent first calls register the layer only once.
    static std::once_flag registered;
    std::call_once(registered, [] {
        underlyingVfs = sqlite3_vfs_find(nullptr);
        static sqlite3_vfs guarded{};
        // Version 2 covers xCurrentTimeInt64; the hooks that later versions add stay unset.
        guarded.iVersion = 2;
        // The engine sizes each file object by szOsFile, and the default layer's xOpen fills that
        // object.
        guarded.szOsFile = underlyingVfs->szOsFile;
        guarded.mxPathname = underlyingVfs->mxPathname;
        guarded.zName = kGuardedName;
        guarded.xOpen = openFile;
        guarded.xDelete = deleteFile;
        guarded.xAccess = accessFile;
        guarded.xFullPathname = fullPathname;
        guarded.xDlOpen = dlOpen;
        guarded.xDlError = dlError;
        guarded.xDlSym = dlSym;
        guarded.xDlClose = dlClose;
        guarded.xRandomness = randomness;
        guarded.xSleep = sleepFor;
        guarded.xCurrentTime = currentTime;
        guarded.xGetLastError = lastError;
        guarded.xCurrentTimeInt64 = currentTimeInt64;
        // Registered as a non-default layer, so only connections that name it use it.
        sqlite3_vfs_register(&guarded, 0);
    });
}

}  // namespace

const char* GuardedVfsName() {
    registerLayer();
    return kGuardedName;
}

}  // namespace quarrow
