#pragma once

namespace quarrow {

// The name of a file system layer for the engine, registered on first use,
// over the engine's default one: it refuses to open a journal or
// write-ahead log that exists and is not a regular file (a pipe would keep
// the engine waiting for ever, a link would have it write elsewhere),
// whenever the engine opens one. Every other call goes to the default layer,
// and the files it opens are the default layer's own.
const char* GuardedVfsName();

}  // namespace quarrow
