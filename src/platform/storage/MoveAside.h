#pragma once
// Moving a database file that cannot be read out of the way, for the settings
// store and the services' event stores alike. Nothing is ever deleted or
// overwritten: every damaged copy gets a name of its own, and its journal
// files go with it.
#include <filesystem>
#include <string>

namespace plexo::storage {

// Whether an SQLite result code (from opening, checking or reading a file)
// says the file itself is not a usable database: corrupt, not a database, of
// a foreign shape, unopenable. Busy, full-disk and I/O failures do not: such
// a file may be sound and must stay where it is.
bool SqliteMeansUnreadable(int rc);

struct MovedAside {
    bool ok = false;
    std::filesystem::path target;  // where the file now is, when ok
    std::string error;             // why it could not be moved, when not ok
};

// Renames `file` to "<file>.corrupt-<UTC time>" ("-2", "-3", ... added when
// that name is taken: an earlier copy is never replaced), and its "-wal",
// "-shm" and "-journal" files to the same name with their suffix, so they are
// neither lost nor replayed into the fresh database started in its place.
MovedAside MoveAsideDamaged(const std::filesystem::path& file);

}  // namespace plexo::storage
