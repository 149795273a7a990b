#include "analytics/AdjustEventTokenDB.h"

#include "platform/json/Document.h"

namespace plexo {

void AdjustEventTokenDB::OnLoaded() {
    EventTokenDict.clear();
    for (const AdjustEventTokenModule& m : EventTokens) EventTokenDict.emplace(m.eventName, m.token);
}

std::string AdjustEventTokenDB::GetToken(EventName name) const {
    auto it = EventTokenDict.find(name);
    return it == EventTokenDict.end() ? std::string() : it->second;
}

std::string AdjustEventTokenDB::GetToken(std::string_view name) const {
    auto e = EventNameFromString(name);
    return e ? GetToken(*e) : std::string();
}

bool AdjustEventTokenDB::TryFromJsonText(std::string_view text, AdjustEventTokenDB& out) {
    nlohmann::json j;
    if (!json::ParseDocument(text, j) || !j.is_object()) return false;
    AdjustEventTokenDB db;
    auto list = j.find("EventTokens");
    if (list != j.end() && !list->is_null()) {
        if (!list->is_array()) return false;
        for (const auto& item : *list) {
            if (!item.is_object()) return false;
            AdjustEventTokenModule m;
            auto name = item.find("eventName");
            if (name != item.end()) {
                if (name->is_string()) {
                    auto e = EventNameFromString(name->get<std::string>());
                    if (!e) return false;
                    m.eventName = *e;
                } else if (name->is_number_integer()) {
                    auto v = name->get<long long>();
                    if (v < 0 || v > 30) return false;
                    m.eventName = static_cast<EventName>(v);
                } else {
                    return false;
                }
            }
            auto token = item.find("token");
            if (token != item.end()) {
                if (!token->is_string()) return false;
                m.token = token->get<std::string>();
            }
            db.EventTokens.push_back(std::move(m));
        }
    }
    db.OnLoaded();
    out = std::move(db);
    return true;
}

}  // namespace plexo
