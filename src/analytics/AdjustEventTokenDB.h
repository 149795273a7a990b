#pragma once
// A token table of the attribution service: event name -> event token, filled
// from a data asset and extended from the remote record during the run.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/AdjustEventsConfig.h"

namespace plexo {

class AdjustEventTokenDB {
public:
    std::vector<AdjustEventTokenModule> EventTokens;
    std::map<EventName, std::string> EventTokenDict;

    // Builds EventTokenDict from EventTokens; for a name listed twice the first wins.
    void OnLoaded();

    std::string GetToken(EventName name) const;
    // `name` must be an event name exactly; otherwise the empty string.
    std::string GetToken(std::string_view name) const;

    // Maps an asset text: {"EventTokens":[{"eventName":"Tuto_Completed","token":"abc"}, ...]}
    // eventName is the member name (exactly) or its number; a missing token is
    // the empty one. Entries that name no event or do not map are left out (each
    // reason, e.g. "EventTokens[2]: eventName: no event is named \"rating\"", goes
    // to *skipped) and the rest kept, in order, with the table built. A text that
    // does not map as a whole (not JSON, not an object, EventTokens not a list)
    // gives false, an empty table and the reason in *error.
    static bool TryFromJsonText(std::string_view text, AdjustEventTokenDB& out, std::string* error = nullptr,
                                std::vector<std::string>* skipped = nullptr);
};

}  // namespace plexo
