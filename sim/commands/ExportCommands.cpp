// plexo-sim commands and state field of the event export: point the game at
// an event store, send what waits now, and what is queued, in flight and
// delivered. The network itself is cut and restored with `network on|off`.
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/sdk/EventExport.h"
#include "platform/sdk/Sdk.h"
#include "services/ServiceSettings.h"
#include "sim/SimApi.h"
#include "sim/SimState.h"

namespace {

using namespace plexo;
using namespace plexo::sim;
using Json = nlohmann::json;

// Kept as the game keeps them (stored settings), so a `restart` finds them too.
SimResult Apply(const sdk::EventExportSettings& s) {
    // Checked before anything is written, so settings that do not hold together leave both the
    // stored values and the running exporter as they were.
    if (std::string why = s.Problem(); !why.empty()) return SimResult::BadScript("export: " + why);
    storage::Settings& stored = ServiceSettings::Get();
    // A failed store returns before ConfigureExport, so the game never runs on export settings
    // that a `restart` would not find.
    if (std::string why = s.Store(stored); !why.empty()) return SimResult::Fail("export: " + why);
    stored.Flush();
    // Storing alone would only count from the next start; this hands the same settings to the
    // running game.
    sdk::Sdk::ConfigureExport(s);
    // By now the settings are stored and applied, so this failure speaks of this run only. With
    // the export off, having no exporter is expected and is not an error.
    if (s.Configured() && !sdk::Sdk::Export())
        return SimResult::Fail("export: the game keeps no local stores in this run (no data directory)");
    return SimResult::Ok(s.Configured() ? "export to " + s.address + " " + s.database + "." + s.table
                                        : std::string("export off"));
}

// Each subcommand that changes something edits a copy of the stored settings and passes it to
// Apply, so arguments left out keep their stored values. `flush` changes no setting and talks to
// the running exporter instead.
const SimRegistration exportCmd(
    "export",
    [](const SimArgs& a) {
        const std::string usage =
            "usage: export server URL [DATABASE [TABLE]] | export user NAME [PASSWORD] | "
            "export batch RECORDS BYTES AGE | export flush [SECONDS] | export off";
        // The command's own name is a[0] and counts in the size, so `export off` has size 2.
        if (a.size() < 2) return SimResult::BadScript(usage);
        sdk::EventExportSettings s = sdk::EventExportSettings::FromStored(ServiceSettings::Get());
        // Sizes 3, 4 and 5 are the URL alone, with a database, and with a table too. A table can
        // thus only be given after a database.
        if (a[1] == "server" && a.size() >= 3 && a.size() <= 5) {
            s.address = a[2];
            if (a.size() >= 4) s.database = a[3];
            if (a.size() >= 5) s.table = a[4];
            return Apply(s);
        }
        if (a[1] == "user" && (a.size() == 3 || a.size() == 4)) {
            s.user = a[2];
            // From the environment when not on the line, so it stays out of scripts and `--echo`.
            const char* env = std::getenv("PLEXO_EXPORT_PASSWORD");
            // With no password on the line and the variable unset, the password becomes empty and
            // replaces the stored one. The null test is needed because a std::string must not be
            // built from a null pointer.
            s.password = a.size() == 4 ? a[3] : std::string(env ? env : "");
            SimResult r = Apply(s);
            return r.ok ? SimResult::Ok("export user " + s.user) : r;  // the password is never echoed
        }
        if (a[1] == "batch" && a.size() == 5) {
            auto records = a.Integer(2), bytes = a.Integer(3);
            auto age = a.Number(4);
            // The signs are checked before the casts below: -1 turned into a size_t would become a
            // huge batch limit.
            if (!records || !bytes || !age || *records <= 0 || *bytes <= 0 || *age < 0)
                return SimResult::BadScript("export batch: RECORDS and BYTES are positive, AGE seconds >= 0");
            s.batchMaxRecords = static_cast<std::size_t>(*records);
            s.batchMaxBytes = static_cast<std::size_t>(*bytes);
            s.batchMaxAgeSeconds = *age;
            return Apply(s);
        }
        if (a[1] == "off" && a.size() == 2) {
            // Only the address goes. Database, table, user and batch limits stay stored, so a
            // later `export server URL` picks them up again.
            s.address.clear();
            return Apply(s);
        }
        if (a[1] == "flush" && a.size() <= 3) {
            double seconds = 30;
            if (a.size() == 3) {
                auto n = a.Number(2);
                // The upper bound also keeps the millisecond value small: 3600 s is 3,600,000 ms,
                // which fits a 32-bit long.
                if (!n || *n < 0 || *n > 3600) return SimResult::BadScript("export flush: SECONDS from 0 to 3600");
                seconds = *n;
            }
            sdk::EventExport* exporter = sdk::Sdk::Export();
            if (!exporter) return SimResult::Fail("export flush: no event store is configured (export server URL)");
            // Asked for before the wait, so that waiting events need not first fill a batch or
            // reach its age.
            exporter->Flush();
            // Real time: the upload runs on its own thread, not in game frames.
            const bool done = exporter->WaitDelivered(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
            // Read after the wait, so the counts in either answer describe how the wait ended.
            sdk::EventExportStatus st = exporter->Status();
            if (!done)
                return SimResult::Fail("export flush: " + std::to_string(st.queued) + " still queued" +
                                       (st.offline ? " (offline)" : "") +
                                       (st.lastError.empty() ? std::string() : ": " + st.lastError));
            return SimResult::Ok("export flushed: " + std::to_string(st.delivered) + " delivered");
        }
        // Reached by an unknown subcommand and also by a known one with the wrong number of
        // arguments, since the size is part of each test above.
        return SimResult::BadScript(usage);
    },
    "export server URL [DATABASE [TABLE]] | user NAME [PASSWORD] | batch RECORDS BYTES AGE | flush [SECONDS] | off  "
    "the event export (stored settings; flush waits until nothing is queued)");

// Null means that no exporter exists, which a script can tell from an idle one whose counts are
// all zero.
const SimFieldRegistration eventExportField("eventExport", [] {
    sdk::EventExport* exporter = sdk::Sdk::Export();
    if (!exporter) return Json(nullptr);
    sdk::EventExportStatus st = exporter->Status();
    return Json{{"queued", st.queued},
                {"inFlight", st.inFlight},
                {"delivered", st.delivered},
                {"lastError", st.lastError},
                {"nextAttemptIn", st.nextAttemptIn}};
});

}  // namespace
