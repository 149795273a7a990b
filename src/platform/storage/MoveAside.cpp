#include "platform/storage/MoveAside.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace plexo::storage {

namespace {

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Moves from -> to only when `to` does not exist yet. A hard link fails on an
// existing name instead of replacing it; a file system without hard links
// falls back to a rename after a look.
int MoveNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) != 0) return errno;
        return 0;
    }
    const int e = errno;
    if (e == EEXIST) return EEXIST;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) return EEXIST;
    std::filesystem::rename(from, to, ec);
    return ec ? ec.value() : 0;
}

}  // namespace

bool SqliteMeansUnreadable(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_FORMAT:
        case SQLITE_MISMATCH:
        case SQLITE_ERROR:  // e.g. a table of another shape
            return true;
        default:
            return false;
    }
}

MovedAside MoveAsideDamaged(const std::filesystem::path& file) {
    MovedAside out;
    const std::string base = file.string() + ".corrupt-" + UtcStamp();
    int rc = EEXIST;
    for (unsigned n = 1; rc == EEXIST && n < 100000; ++n) {
        std::filesystem::path target = n == 1 ? base : base + "-" + std::to_string(n);
        // A journal left from an earlier copy of that name would be taken for this one's.
        std::error_code ec;
        bool taken = false;
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            taken = taken || std::filesystem::exists(std::filesystem::symlink_status(target.string() + suffix, ec));
        if (taken) continue;
        rc = MoveNoReplace(file, target);
        if (rc == 0) out.target = target;
    }
    if (rc != 0) {
        out.error = "cannot rename " + file.string() + ": " + std::strerror(rc);
        return out;
    }
    out.ok = true;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::filesystem::path side = file.string() + suffix;
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(side, ec))) continue;
        if (int e = MoveNoReplace(side, out.target.string() + suffix); e != 0) {
            out.ok = false;
            out.error = "moved to " + out.target.string() + " but cannot move " + side.string() + ": " + std::strerror(e);
        }
    }
    return out;
}

}  // namespace plexo::storage
