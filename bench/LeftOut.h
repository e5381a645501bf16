#pragma once

namespace quarrow::bench {

// The program's speed mechanisms that a measurement can leave out, each
// named by a --without=NAME argument of the probes:
//   heap-reserve   the start-up heap reserve (PrepareStartupHeap)
//   huge-pages     huge pages, from just before the first search on (the
//                  result buffers' and anything else's)
//   read-ahead     the file read page by page instead of ahead
//   read-ahead-for-mmap  the file memory-mapped by the engine instead
struct LeftOut {
    bool heapReserve = false;
    bool hugePages = false;
    bool readAhead = false;
    bool readAheadForMapping = false;
};

// Takes the --without= arguments out of the command line; throws on a name
// it does not know.
LeftOut TakeLeftOut(int& argc, char** argv);

// What a process does first: the start-up heap reserve unless it is left
// out, and the way of reading files. Before the application object.
void PrepareProcess(const LeftOut& leftOut);

// Just before the first search: no huge pages from now on, when they are
// left out.
void BeforeFirstSearch(const LeftOut& leftOut);

}  // namespace quarrow::bench
