// The stored settings as a fixture: `stored KEY TEXT` writes TEXT under KEY
// exactly as given, the way an old build, a damaged write or a hand-edited
// file could have left it. The game reads it where it reads that key, e.g.
// the player record ("plexoData") at the next `restart`.
#include "platform/storage/Settings.h"
#include "sim/SimApi.h"

namespace plexo::sim {
namespace {

const SimRegistration storedCmd(
    "stored",
    [](const SimArgs& a) {
        if (a.size() < 3) return SimResult::Fail("usage: stored KEY TEXT");
        storage::Settings& s = storage::Settings::Default();
        s.SetString(a[1], a.Rest(2));
        if (!s.Flush()) return SimResult::Fail("stored: the settings store could not be written");
        return SimResult::Ok("stored " + a[1]);
    },
    "stored KEY TEXT  write TEXT as it is under KEY in the stored settings (\"stored plexoData {...}\"); the game "
    "reads it where it reads that key, the player record at the next restart");

}  // namespace
}  // namespace plexo::sim
