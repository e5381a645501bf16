/*
 * Parses the --without= arguments into a LeftOut, removing them from argv so later parsers never
 * see them; PrepareProcess then sets the process-wide way of reading files from that result.
 */
#include "LeftOut.h"

#include "FileReading.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace quarrow::bench {

LeftOut TakeLeftOut(int& argc, char** argv) {
    constexpr const char* kFlag = "--without=";
    const std::size_t flagLength = std::strlen(kFlag);
    LeftOut leftOut;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFlag, flagLength) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        // The text after the prefix, so "--without=read-ahead" gives "read-ahead".
        const std::string name = argv[i] + flagLength;
        if (name == "read-ahead") {
            leftOut.readAhead = true;
        } else if (name == "read-ahead-for-mmap") {
            leftOut.readAheadForMapping = true;
        } else {
            throw std::runtime_error("nothing called '" + name + "' can be left out");
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return leftOut;
}

void PrepareProcess(const LeftOut& leftOut) {
    // When both names are given, the memory-mapped reading wins.
    if (leftOut.readAheadForMapping) {
        ReadEveryFile(FileReading::MemoryMapped);
    } else if (leftOut.readAhead) {
        ReadEveryFile(FileReading::PageByPage);
    }
}

}  // namespace quarrow::bench
