// fuzz-deps: plexo_analytics
// The attribution token table is read from a data asset: any text must give a
// table or one clear reason. A table that loads must hold exactly the first
// token of each name, and written back as names it must load back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "analytics/AdjustEventTokenDB.h"

namespace {
std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using plexo::AdjustEventTokenDB;
    const std::string text(reinterpret_cast<const char*>(data), size);
    AdjustEventTokenDB db;
    std::string error;
    std::vector<std::string> skipped;
    if (!AdjustEventTokenDB::TryFromJsonText(text, db, &error, &skipped)) {
        if (error.empty() || !db.EventTokens.empty() || !db.EventTokenDict.empty()) std::abort();
        return 0;
    }
    for (const auto& line : skipped)
        if (line.rfind("EventTokens[", 0) != 0) std::abort();
    std::set<plexo::EventName> seen;
    for (const auto& m : db.EventTokens) {
        if (!seen.insert(m.eventName).second) continue;
        if (db.GetToken(m.eventName) != m.token || db.GetToken(plexo::ToString(m.eventName)) != m.token) std::abort();
    }
    if (seen.size() != db.EventTokenDict.size()) std::abort();

    // Tokens come out of a parsed document, so they are valid UTF-8 and write back as they are.
    std::string back = "{\"EventTokens\":[";
    for (std::size_t i = 0; i < db.EventTokens.size(); ++i) {
        if (i) back += ',';
        back += "{\"eventName\":" + Quoted(plexo::ToString(db.EventTokens[i].eventName)) +
                ",\"token\":" + Quoted(db.EventTokens[i].token) + "}";
    }
    back += "]}";
    AdjustEventTokenDB again;
    std::vector<std::string> skippedAgain;
    if (!AdjustEventTokenDB::TryFromJsonText(back, again, &error, &skippedAgain) || !skippedAgain.empty() || again.EventTokens.size() != db.EventTokens.size()) std::abort();
    for (std::size_t i = 0; i < db.EventTokens.size(); ++i)
        if (again.EventTokens[i].eventName != db.EventTokens[i].eventName ||
            again.EventTokens[i].token != db.EventTokens[i].token)
            std::abort();
    return 0;
}
