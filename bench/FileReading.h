#pragma once

#include <QtGlobal>

struct sqlite3;

namespace quarrow::bench {

// The engine's memory-mapped reading of a catalogue file, to measure the
// program's own way (the engine reads the pages it needs, one call each)
// against it. Nothing of this is in the program.

// Asks the engine to map the whole file of `db` into memory, with room to
// grow; it keeps to its own limit (SQLITE_MAX_MMAP_SIZE) and reads what lies
// beyond as before.
void MapWholeFile(sqlite3* db, qint64 fileBytes);

// For a whole process, before the engine first starts: every connection
// opened from then on maps its file.
void MapEveryFile();

// The probes' --memory-mapped: taken out of the command line, and when it
// was there, MapEveryFile.
void MapEveryFileWhenAsked(int& argc, char** argv);

}  // namespace quarrow::bench
