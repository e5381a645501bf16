#pragma once

namespace quarrow::bench {

// Ways of reading the catalogue file that a measurement puts in place of the
// program's own (reading ahead), each named by a --without=NAME argument of
// the probes:
//   read-ahead           the file read page by page
//   read-ahead-for-mmap  the file read page by page and memory-mapped by
//                        the engine (PRAGMA mmap_size)
struct LeftOut {
    bool readAhead = false;
    bool readAheadForMapping = false;
};

// Takes the --without= arguments out of the command line; throws on a name
// it does not know.
LeftOut TakeLeftOut(int& argc, char** argv);

// What a process does first, before the application object: puts the way
// of reading files in place.
void PrepareProcess(const LeftOut& leftOut);

}  // namespace quarrow::bench
