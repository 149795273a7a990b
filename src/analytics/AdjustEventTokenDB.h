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
    // eventName may be the member name or its number. False when it does not map.
    static bool TryFromJsonText(std::string_view text, AdjustEventTokenDB& out);
};

}  // namespace plexo
