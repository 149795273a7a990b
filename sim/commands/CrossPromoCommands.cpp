// The "more games" panel in plexo-sim: its entries and their preview state,
// which apps count as installed, and a cached video as a fixture. Headless
// runs look at no desktop entries of the machine: only `related-apps
// installed` makes an app installed, so a script means the same everywhere.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "crosspromo/RelatedAppsItem.h"
#include "crosspromo/VeyRelatedApps.h"
#include "platform/engine/Boot.h"
#include "platform/engine/Node.h"
#include "platform/sdk/AtomicFile.h"
#include "platform/sdk/PackageQuery.h"
#include "platform/ui/Application.h"
#include "scene/ProgressionSceneBuilder.h"
#include "sim/SimApi.h"
#include "sim/SimState.h"

namespace plexo::sim {
namespace {

using nlohmann::json;

// Registers the hook during static initialisation; the lambda runs later, at boot. A run that is
// not headless keeps its data directories untouched.
const engine::BootHooks::Registration noMachineApps(
    "crosspromo (sim)",
    [](const engine::BootOptions& options) {
        if (options.headless) sdk::PackageQuery::SetDataDirs({});
    },
    -500);

// Reads the instance afresh on each call. It can be null, so both the state field and the command
// test it before use.
VeyRelatedApps* Unit() { return VeyRelatedApps::instance; }

// Shared by the state field and the listing, so both show an entry in the same shape. An item
// without app info gets an empty appName instead of a null dereference.
json EntryJson(const RelatedAppsItem& item) {
    const RelatedAppInfoModule* info = item.AppInfo();
    return json{{"appName", info ? info->AppName : ""},
                {"packageName", item.PakageName()},
                {"shown", item.node()->activeInHierarchy()},
                {"loading", item.Loading()},
                {"playing", item.Playing()},
                {"videoPath", item.VideoPath()},
                {"iconPath", item.IconPath()}};
}

// Without a panel the field is JSON null rather than an object with an empty list, so a script can
// tell the two apart.
const SimFieldRegistration relatedAppsField("relatedApps", []() -> json {
    VeyRelatedApps* unit = Unit();
    if (!unit) return nullptr;
    json entries = json::array();
    // References that no longer resolve are skipped, so an index into "entries" can be lower than
    // the item's index in Items.
    for (const auto& ref : unit->Items)
        if (const RelatedAppsItem* item = ref.Get()) entries.push_back(EntryJson(*item));
    return json{{"shown", unit->PanelShown()},
                {"moreGamesButton", unit->MoreGamesAvailable()},
                {"entries", entries},
                {"opened", ui::Application::Opened()}};
});

// A tiny MP4-shaped file: enough for the headless player to accept it.
std::string Clip() { return std::string("\0\0\0\x18" "ftypmp42", 12) + std::string(64, 'v'); }

const SimRegistration relatedAppsCmd(
    "related-apps",
    [](const SimArgs& a) {
        if (a.size() >= 2 && a[1] == "installed") {
            std::vector<std::string> ids;
            // `none` is special only as the sole word after `installed`. Giving no word at all
            // also declares an empty list.
            if (!(a.size() == 3 && a[2] == "none"))
                for (size_t i = 2; i < a.size(); ++i) {
                    // Names are checked while the list is being built, before SetDeclared, so one
                    // bad name leaves the declared apps as they were.
                    if (!sdk::PackageQuery::IsValidPackageName(a[i]))
                        return SimResult::BadScript("related-apps installed: '" + a[i] + "' is not a package name");
                    ids.push_back(a[i]);
                }
            sdk::PackageQuery::SetDeclared(ids);
            // Slightly more than one period, so a check falls inside the run wherever its cycle
            // stood.
            Sim::RunSeconds(1.1);  // the home button's once-a-second check
            return SimResult::Ok(std::to_string(ids.size()) + " apps installed");
        }
        if (a.size() == 3 && a[1] == "cache") {
            std::string error;
            if (!sdk::WriteFileAtomically(VeyRelatedApps::CachePath(a[2]), Clip(), &error))
                return SimResult::Fail("related-apps cache: " + error);
            return SimResult::Ok("cached " + VeyRelatedApps::CachePath(a[2]));
        }
        if (a.size() != 1) return SimResult::Fail("usage: related-apps [installed ID...|installed none|cache URL]");
        VeyRelatedApps* unit = Unit();
        if (!unit) return SimResult::Fail("related-apps: there is no panel (not on the game scene)");
        // Synced before the panel and its entries are read, so the listing reflects the scene as
        // of this command.
        if (ProgressionScene* s = ProgressionScene::Current()) s->Sync();
        Sim::Print(std::string("panel ") + (unit->PanelShown() ? "shown" : "hidden") + ", More games button " +
                   (unit->MoreGamesAvailable() ? "shown" : "hidden"));
        // Counts only the items that still resolve, so the printed numbers have no gaps and the
        // final value is the total.
        int i = 0;
        for (const auto& ref : unit->Items) {
            const RelatedAppsItem* item = ref.Get();
            if (!item) continue;
            Sim::Print(std::to_string(i++) + " " + EntryJson(*item).dump());
        }
        return SimResult::Ok(std::to_string(i) + " entries");
    },
    "related-apps [installed ID...|installed none|cache URL]  list the More games entries and their preview state / "
    "make these apps count as installed / put a small playable clip in the video cache for URL");

}  // namespace
}  // namespace plexo::sim
