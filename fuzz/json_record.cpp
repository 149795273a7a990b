// fuzz-deps: plexo_json
// Outside text (stored settings, remote configuration) mapped onto a record with
// nesting and lists must never crash, and whatever maps must write back to text
// that maps to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/JsonRecord.h"

namespace fuzzrec {
struct Item {
    std::int32_t Numb = 0;
    bool isLock = false;
};
struct Level {
    std::int32_t level = 0;
    std::vector<std::int32_t> position;
    std::vector<Item> items;
};
struct Record {
    std::int32_t difficult_level = 0;
    std::int64_t lastTime = 0;
    std::uint32_t count = 0;
    bool sound = false;
    float loadingTime = 0.0f;
    double ratio = 0.0;
    std::string name;
    Item scissorItem;
    std::vector<Level> levels;
    std::vector<std::vector<double>> grid;
    std::vector<std::string> tags;
};
}  // namespace fuzzrec

PLEXO_JSON_RECORD(fuzzrec::Item, Numb, isLock);
PLEXO_JSON_RECORD(fuzzrec::Level, level, position, items);
PLEXO_JSON_RECORD(fuzzrec::Record, difficult_level, lastTime, count, sound, loadingTime, ratio, name, scissorItem,
                  levels, grid, tags);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzzrec::Record record;
    std::string error;
    if (!plexo::json::TryFromJson(text, record, &error)) {
        if (error.empty()) std::abort();
        if (plexo::json::ToJson(record) != plexo::json::ToJson(fuzzrec::Record{})) std::abort();
        return 0;
    }
    std::string once = plexo::json::ToJson(record);
    fuzzrec::Record again;
    if (!plexo::json::TryFromJson(once, again, &error)) std::abort();
    if (plexo::json::ToJson(again) != once) std::abort();

    nlohmann::json doc;
    plexo::json::ParseDocument(text, doc, &error);
    plexo::json::DumpDocument(doc);
    return 0;
}
