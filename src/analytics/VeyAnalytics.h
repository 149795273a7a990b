#pragma once
// The analytics unit: every event of the game and the service layer goes out
// through here, and each general event is also handed to the attribution unit.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/EventName.h"
#include "services/BaseVEYUnit.h"

namespace plexo {

class VeyAnalytics : public BaseVEYUnit {
public:
    static inline bool firebaseInitialized = false;

    void Init(bool isTest) override;

    void LogEvent(EventName eventName, const std::vector<Param>& params);
    // A free event name; without a parameter list the event goes out bare and
    // is not handed to the attribution unit.
    void LogEvent(std::string_view eventName);
    void LogEvent(std::string_view eventName, std::nullptr_t) { LogEvent(eventName); }
    void LogEvent(std::string_view eventName, const std::vector<Param>& params) { LogNamed(eventName, &params); }
    // An event that code without the analytics types names by text (the
    // game's tutorial and level milestones). A name of EventName takes the
    // general entry with no parameters, so attribution hears it as it hears
    // every general event; any other name goes out as a free name, also
    // without parameters.
    void LogGameEvent(std::string_view eventName);
    void LogEventLevelStart(int level, const std::string& level_mode);
    void LogEventLevelEnd(int level, const std::string& level_mode, bool isWin);
    void TrackPaidAdEvent(double value, const std::string& adFormat, int level);

    static void ResetStatics() { firebaseInitialized = false; }

private:
    void LogNamed(std::string_view eventName, const std::vector<Param>* params);
    void SetUpService();
    // The attribution revenue of a parameter list; nullopt when a Revenue text is not a number.
    static std::optional<double> RevenueOf(const std::vector<Param>& params);
};

}  // namespace plexo
