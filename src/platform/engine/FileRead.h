#pragma once
// Whole-file reads of the game's own input files (data assets, level files,
// stored service state). Only a regular file is read, and at most a given
// number of bytes: a path that leads to a FIFO, a device (/dev/zero,
// /dev/urandom) or a directory is refused without waiting on it, and a file
// larger than the cap (a sparse file of terabytes included) is refused before
// a byte is read. Symbolic links are followed; what they lead to is checked.
#include <cstddef>
#include <string>

namespace plexo::engine {

struct FileReadResult {
    enum class Status { Ok, NotFound, NotRegular, TooLarge, Failed };
    Status status = Status::Failed;
    std::string text;   // the whole file, when Ok
    std::string error;  // one line naming the file and the cause, when not Ok

    bool ok() const { return status == Status::Ok; }
};

// Reads the file at `path`, at most `maxBytes` bytes.
FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes);

// "1 MiB", "640 KiB", "12 bytes": sizes in error lines.
std::string ByteCountText(unsigned long long bytes);

}  // namespace plexo::engine
