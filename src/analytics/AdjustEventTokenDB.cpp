/*
 * Turns the token asset's text into a table from event to token and answers lookups in it.
 * TryFromJsonText parses the document, passes each list item through ReadEntry, and lets OnLoaded
 * index the accepted ones. A fault in the document as a whole ends in Refuse, while a fault in one
 * entry costs only that entry. GetToken reads the index, not the list, so OnLoaded must run after
 * EventTokens changes.
 */
#include "analytics/AdjustEventTokenDB.h"

#include <cstdint>
#include <optional>

#include "platform/json/JsonRecord.h"

namespace plexo {
namespace {
// One asset entry as written. The event is named by its member name, or (as
// older exports write enums) by its number: the two shapes are mapped apart.
struct NamedTokenEntry {
    std::string eventName;
    std::string token;
};
struct NumberedTokenEntry {
    // Kept at 64 bits so that an oversized number reaches the range check in ReadEntry unchanged.
    std::int64_t eventName = 0;
    std::string token;
};
}  // namespace
}  // namespace plexo

// AdjustEventsConfig.h maps its record inline; its line lives in AdjustEventsConfig.cpp.
PLEXO_JSON_DECLARE(plexo::AdjustEventsConfig);
PLEXO_JSON_RECORD(plexo::NamedTokenEntry, eventName, token);
PLEXO_JSON_RECORD(plexo::NumberedTokenEntry, eventName, token);

namespace plexo {
namespace {

// Picks the record shape from the JSON type of eventName. The text in why is meaningful only when
// nothing is returned.
std::optional<AdjustEventTokenModule> ReadEntry(const nlohmann::json& item, std::string& why) {
    if (!item.is_object()) {
        why = std::string("expected an object, got ") + json::detail::KindName(item);
        return std::nullopt;
    }
    auto name = item.find("eventName");
    if (name == item.end() || name->is_null()) {
        why = "eventName: missing";
        return std::nullopt;
    }
    if (name->is_number()) {
        NumberedTokenEntry entry;
        if (!json::TryFromDocument(item, entry, &why)) return std::nullopt;
        // Only numbers that belong to a named member: the reserved ones name nothing.
        std::optional<EventName> e;
        // The range is tested before the cast, so a huge number cannot narrow into a valid one.
        // The round trip through the name then rejects gaps: 16 becomes "Tuto_Completed" and back
        // to 16, but 7 becomes "7", which names no event.
        if (entry.eventName >= 0 && entry.eventName <= 1000) {
            auto candidate = static_cast<EventName>(entry.eventName);
            if (EventNameFromString(ToString(candidate)) == candidate) e = candidate;
        }
        if (!e) {
            why = "eventName: no event has the number " + std::to_string(entry.eventName);
            return std::nullopt;
        }
        return AdjustEventTokenModule{*e, std::move(entry.token)};
    }
    NamedTokenEntry entry;
    if (!json::TryFromDocument(item, entry, &why)) return std::nullopt;
    auto e = EventNameFromString(entry.eventName);
    if (!e) {
        why = "eventName: no event is named \"" + entry.eventName + "\"";
        return std::nullopt;
    }
    return AdjustEventTokenModule{*e, std::move(entry.token)};
}

// Resets out, so no earlier table survives a failed load, and returns false so that callers can
// fail in one statement.
bool Refuse(AdjustEventTokenDB& out, std::string* error, std::string why) {
    out = AdjustEventTokenDB{};
    if (error) *error = std::move(why);
    return false;
}

}  // namespace

void AdjustEventTokenDB::OnLoaded() {
    EventTokenDict.clear();
    // emplace leaves an existing key alone: with Banner_5 listed as "a" and then "b", the lookup
    // gives "a", though EventTokens keeps both.
    for (const AdjustEventTokenModule& m : EventTokens) EventTokenDict.emplace(m.eventName, m.token);
}

std::string AdjustEventTokenDB::GetToken(EventName name) const {
    auto it = EventTokenDict.find(name);
    // An empty result can mean an unlisted event or one listed with an empty token.
    return it == EventTokenDict.end() ? std::string() : it->second;
}

std::string AdjustEventTokenDB::GetToken(std::string_view name) const {
    auto e = EventNameFromString(name);
    return e ? GetToken(*e) : std::string();
}

bool AdjustEventTokenDB::TryFromJsonText(std::string_view text, AdjustEventTokenDB& out, std::string* error,
                                         std::vector<std::string>* skipped) {
    nlohmann::json doc;
    std::string why;
    if (!json::ParseDocument(text, doc, &why)) return Refuse(out, error, std::move(why));
    if (!doc.is_object()) return Refuse(out, error, std::string("expected an object, got ") + json::detail::KindName(doc));
    AdjustEventTokenDB db;
    auto list = doc.find("EventTokens");
    // null stands for "no list", as everywhere in the record mapping.
    if (list != doc.end() && !list->is_null()) {
        if (!list->is_array())
            return Refuse(out, error, std::string("EventTokens: expected an array, got ") + json::detail::KindName(*list));
        // Reported indexes are positions in the source list: if only item 1 of three fails, the
        // reason says "EventTokens[1]" while the table holds two entries.
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (auto entry = ReadEntry((*list)[i], why))
                db.EventTokens.push_back(std::move(*entry));
            else if (skipped)
                skipped->push_back("EventTokens[" + std::to_string(i) + "]: " + why);
        }
    }
    db.OnLoaded();
    // The table is built aside and moved out only when complete.
    out = std::move(db);
    return true;
}

}  // namespace plexo
