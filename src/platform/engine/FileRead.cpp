/*
 * Loads one file whole into a string, or returns a status and a message that say why not. The path
 * is checked for kind and size by name, then again through the open descriptor, and the bytes
 * actually read are counted against the cap a third time. Both metadata checks share one helper,
 * which fills the result itself when it refuses.
 */
#include "platform/engine/FileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace plexo::engine {

namespace {

// Reached only for modes that failed S_ISREG, so the last return covers kinds not tested above. A
// symbolic link is reported as its target, because stat follows it.
const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

FileReadResult Fail(FileReadResult::Status status, std::string error) {
    FileReadResult r;
    r.status = status;
    r.error = std::move(error);
    return r;
}

// Refuses anything but a regular file no larger than the cap.
bool CheckKindAndSize(const struct stat& st, const std::string& path, std::size_t maxBytes, FileReadResult& out) {
    // The kind comes first because st_size is a byte count only for regular files; a device may
    // report 0 and would pass the size test.
    if (!S_ISREG(st.st_mode)) {
        out = Fail(FileReadResult::Status::NotRegular,
                   "\"" + path + "\" is " + KindOf(st.st_mode) + ", not a regular file; not read");
        return false;
    }
    // A file of exactly maxBytes passes; one byte more is refused.
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
        out = Fail(FileReadResult::Status::TooLarge,
                   "\"" + path + "\" is " + ByteCountText(static_cast<unsigned long long>(st.st_size)) +
                       ", more than the " + ByteCountText(maxBytes) + " such a file may have; not read");
        return false;
    }
    return true;
}

}  // namespace

// Uses the largest unit that divides the count exactly, so nothing is rounded: 655360 gives "640
// KiB" but 1536 stays "1536 bytes". Zero divides by every unit, so the v >= unit test is what
// makes it "0 bytes".
std::string ByteCountText(unsigned long long bytes) {
    constexpr unsigned long long kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024, kTiB = kGiB * 1024;
    auto whole = [](unsigned long long v, unsigned long long unit) { return v >= unit && v % unit == 0; };
    if (whole(bytes, kTiB)) return std::to_string(bytes / kTiB) + " TiB";
    if (whole(bytes, kGiB)) return std::to_string(bytes / kGiB) + " GiB";
    if (whole(bytes, kMiB)) return std::to_string(bytes / kMiB) + " MiB";
    if (whole(bytes, kKiB)) return std::to_string(bytes / kKiB) + " KiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

FileReadResult ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    FileReadResult out;
    // Looked at before it is opened, so a FIFO or a device is never opened at
    // all; looked at again through the open descriptor, so a file swapped
    // in between is caught too.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Saved at once, as building the message may change errno. ENOTDIR means a parent in the
        // path is not a folder, so the file cannot exist either.
        const int e = errno;
        if (e == ENOENT || e == ENOTDIR) return Fail(FileReadResult::Status::NotFound, "\"" + path + "\" does not exist");
        return Fail(FileReadResult::Status::Failed, "\"" + path + "\" cannot be read: " + std::strerror(e));
    }
    if (!CheckKindAndSize(st, path, maxBytes, out)) return out;

    // O_NONBLOCK keeps the open from waiting if the path became a FIFO since stat, O_NOCTTY keeps
    // a terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int e = errno;
        if (e == ENOENT) return Fail(FileReadResult::Status::NotFound, "\"" + path + "\" does not exist");
        return Fail(FileReadResult::Status::Failed, "\"" + path + "\" cannot be opened: " + std::strerror(e));
    }
    // Closes the descriptor on every return below, and when growing the string throws.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Overwrites st, so the size used from here on belongs to the opened file and not to whatever
    // the path names now.
    if (::fstat(fd, &st) != 0)
        return Fail(FileReadResult::Status::Failed, "\"" + path + "\" cannot be read: " + std::strerror(errno));
    if (!CheckKindAndSize(st, path, maxBytes, out)) return out;

    std::string text;
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t used = 0;
    // One byte past the cap tells a file that grew since fstat from one that did not.
    const std::size_t limit = maxBytes < text.max_size() ? maxBytes + 1 : maxBytes;
    for (;;) {
        // The fstat size is only a first guess. With 100 bytes reported and a cap of 1000, the
        // first 100 fill the buffer, it grows to 1001, and the next read returns 0 and ends the
        // loop.
        if (used == text.size()) {
            if (text.size() >= limit) break;
            text.resize(std::min<std::size_t>(limit, text.size() + 64 * 1024));
        }
        const ssize_t n = ::read(fd, text.data() + used, text.size() - used);
        if (n < 0) {
            // A signal arrived before any byte was read; nothing is lost by trying again.
            if (errno == EINTR) continue;
            return Fail(FileReadResult::Status::Failed, "\"" + path + "\" cannot be read: " + std::strerror(errno));
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    if (used > maxBytes)
        return Fail(FileReadResult::Status::TooLarge, "\"" + path + "\" grew past the " + ByteCountText(maxBytes) +
                                                          " such a file may have while it was read; not read");
    // Cuts off the unread tail left by the last growth.
    text.resize(used);
    out.status = FileReadResult::Status::Ok;
    out.text = std::move(text);
    return out;
}

}  // namespace plexo::engine
