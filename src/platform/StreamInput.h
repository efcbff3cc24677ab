#pragma once

#include <cstddef>
#include <cstdio>

namespace qv {

// Reading a file opened for reading by blocks, a pipe as well as a file.

// Reads up to `size` bytes into `into` from the file's descriptor, stdio's
// buffer not used: a pipe gives what it holds at once instead of being
// waited on until the block is full, so the bytes already there can be
// worked on while the writer goes on. The bytes read, 0 at the end, -1 on
// an error.
long readSome(std::FILE* file, char* into, std::size_t size);

// Lets a pipe hold up to 1 MiB (the system's usual limit for any user), so
// that its writer runs that far ahead of the reader; nothing for a file.
void widenPipe(std::FILE* file);

}  // namespace qv
