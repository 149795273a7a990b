/*
 * Maps a plain struct to JSON by macro and loads it through Resources as an asset, once from a
 * good file and once from one whose number is a string.
 */
#include <filesystem>
#include <fstream>

#include "EngineFixture.h"
#include "platform/engine/JsonAsset.h"
#include "platform/engine/Resources.h"
#include "platform/json/JsonRecord.h"

namespace plexo::enginetest {
struct ItemRecord {
    int Numb = 0;
    bool isLock = true;
};
}  // namespace plexo::enginetest
PLEXO_JSON_RECORD(plexo::enginetest::ItemRecord, Numb, isLock);
PLEXO_JSON_ASSET_IN(plexo::enginetest, ItemRecord);

namespace plexo::engine::test {
namespace {

namespace fs = std::filesystem;

TEST_F(EngineTest, JsonRecordsLoadAsAssetsThroughTheirMapping) {
    // The process id keeps test processes running side by side out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("plexo_jsonasset_" + std::to_string(::getpid()));
    fs::create_directories(root / "GameData");
    // Both values differ from the struct's defaults, so they must come from the file; the unmapped
    // key "extra" is passed over without failing the load.
    std::ofstream(root / "GameData/Item.json") << R"({"Numb": 3, "isLock": false, "extra": 1})";
    std::ofstream(root / "GameData/Broken.json") << R"({"Numb": "three"})";
    Resources::SetRoot(root.string());
    auto item = Resources::Load<enginetest::ItemRecord>("GameData/Item");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Numb, 3);
    EXPECT_FALSE(item->isLock);
    EXPECT_EQ(Resources::Load<enginetest::ItemRecord>("GameData/Broken"), nullptr);
    EXPECT_TRUE(LogHas("GameData/Broken"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace plexo::engine::test
