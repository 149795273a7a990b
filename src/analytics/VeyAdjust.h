#pragma once
// The attribution unit: starts the attribution service once an app token is
// known, reports named events that have a token and every ad revenue record.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/AdjustEventTokenDB.h"
#include "analytics/AdjustEventsConfig.h"
#include "analytics/EventName.h"
#include "platform/sdk/AttributionService.h"
#include "services/BaseVEYUnit.h"

namespace plexo {

enum class AdjustEnvironment { Sandbox = 0, Production = 1 };

class VeyAdjust : public BaseVEYUnit {
public:
    AdjustEnvironment environment = AdjustEnvironment::Production;
    // Scene values. The app tokens come from the stored settings
    // "adjust_app_token_android" / "adjust_app_token_ios" when the scene is built.
    std::string AppToken_Android;
    AdjustEventTokenDB* EventTokenDB_Android = nullptr;
    std::string AppToken_IOS;
    AdjustEventTokenDB* EventTokenDB_IOS = nullptr;
    std::shared_ptr<AdjustEventsConfig> EventRemote;
    // The attribution SDK's own settings component.
    sdk::AttributionConfig _adjust;
    bool inited = false;

    void Init(bool test) override;
    void OnRemoteConfigFetchCompleted(bool success);

    void LogEvent(EventName eventName, double revenue, const std::string& currencyCode,
                  const std::vector<Param>& params);
    void LogEvent(std::string_view eventName, double revenue, const std::string& currencyCode,
                  const std::vector<Param>& params);
    void LogRevenue(const std::string& adSource, const std::string& network, double revenue,
                    const std::string& currencyCode, int impressionCount, const std::string& placement,
                    const std::string& adUnit, const std::map<std::string, std::string>& addData);

    // The deep link the app was opened through, if any (set by the platform).
    static inline std::string absoluteURL;

private:
    void InitAdjust();
    AdjustEventTokenDB* PlatformDB() const;
    void LogNamedEvent(const std::string& name, const std::string& token, double revenue,
                       const std::string& currencyCode, const std::vector<Param>& params);
};

}  // namespace plexo
