// plexo-sim commands and state field of local notifications and push
// messaging: the answer to the notification question, the push stand-in's
// token and data messages, and what the recorded notification backend holds.
// The clock commands move the time the recorded backend fires by.
#include <string>
#include <utility>
#include <vector>

#include "notifications/VeyNotification.h"
#include "platform/engine/Boot.h"
#include "platform/engine/DateTime.h"
#include "platform/sdk/Sdk.h"
#include "services/VeyGame.h"
#include "sim/SimApi.h"
#include "sim/SimState.h"

namespace {

using namespace plexo;
using namespace plexo::sim;
using Json = nlohmann::json;

// Headless runs answer the question "allow" unless the script says otherwise,
// so scripts that do not care about notifications are not stopped by it.
// Before the game's own boot; later boots keep the script's choice.
const engine::BootHooks::Registration permissionAtFirstBoot(
    "notifications (sim)",
    [](const engine::BootOptions& options) {
        // Static, so it outlives a `restart` within the process. A second boot returns early and
        // leaves alone whatever the script has chosen since.
        static bool applied = false;
        // A boot that is not headless returns without setting the flag, so the question is then
        // left to whoever runs the game.
        if (applied || !options.headless) return;
        applied = true;
        // A choice made before the first boot wins over the default.
        if (!sdk::NotificationService::ScriptedPermission())
            sdk::NotificationService::SetScriptedPermission(sdk::NotificationPermission::Allowed);
    },
    -500);

const SimRegistration notificationsCmd(
    "notifications",
    [](const SimArgs& a) {
        // The size is fixed at 3, so a[2] can be read below without another check.
        if (a.size() != 3 || a[1] != "permission")
            return SimResult::Fail("usage: notifications permission allow|deny|pending");
        // Left without a value here: each branch below either assigns it or returns, so it is set
        // by the time it is used.
        sdk::NotificationPermission p;
        if (a[2] == "allow")
            p = sdk::NotificationPermission::Allowed;
        else if (a[2] == "deny")
            p = sdk::NotificationPermission::Denied;
        else if (a[2] == "pending")
            p = sdk::NotificationPermission::Pending;
        else
            return SimResult::Fail("notifications permission: '" + a[2] + "' is not allow, deny or pending");
        sdk::NotificationService::SetScriptedPermission(p);
        // One frame lets the game act on the answer before the next command or state field looks
        // at it.
        Sim::RunFrames(1);
        return SimResult::Ok(std::string("notification permission ") + sdk::ToString(p));
    },
    "notifications permission allow|deny|pending  how the notification question is answered from now on");

const SimRegistration pushTokenCmd(
    "push-token",
    [](const SimArgs& a) {
        if (a.size() != 2 || a[1].empty()) return SimResult::Fail("usage: push-token TEXT");
        // Delivered before the frame is run, so the game has had a frame with the token when the
        // command returns.
        sdk::Sdk::Push().DeliverToken(a[1]);
        Sim::RunFrames(1);
        return SimResult::Ok("push token delivered");
    },
    "push-token TEXT  the messaging server hands out a registration token");

const SimRegistration pushMessageCmd(
    "push-message",
    [](const SimArgs& a) {
        if (a.size() < 2) return SimResult::Fail("usage: push-message KEY=VALUE...");
        // A list of pairs and not a map, so the order on the line and repeated keys reach the game
        // as written.
        std::vector<std::pair<std::string, std::string>> data;
        for (size_t i = 1; i < a.size(); ++i) {
            // Splits at the first `=` only: `link=a=b` gives the key `link` and the value `a=b`.
            // `link=` is a pair with an empty value, while `=b` has no key and is refused.
            const auto eq = a[i].find('=');
            if (eq == std::string::npos || eq == 0)
                return SimResult::Fail("push-message: '" + a[i] + "' is not KEY=VALUE");
            data.emplace_back(a[i].substr(0, eq), a[i].substr(eq + 1));
        }
        // Sent only after every argument has parsed, so one bad pair means that no message is
        // delivered at all.
        sdk::Sdk::Push().DeliverMessage(data);
        Sim::RunFrames(1);
        return SimResult::Ok("push message of " + std::to_string(data.size()) + " pairs delivered");
    },
    "push-message KEY=VALUE...  the messaging server delivers a data message");

// Gives a record's time as ISO text in local time. It goes through whole milliseconds and then
// seconds as a double, so 1500 ms becomes 1.5 s and anything finer than a millisecond is dropped.
// As the text is local, the same instant reads differently in another time zone.
std::string LocalIso(sdk::SystemTime t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return engine::DateTime::FromUnixSeconds(static_cast<double>(ms) / 1000.0).ToLocalTime().ToIso8601();
}

// These words are what scripts compare with in the state output, so renaming one breaks them. The
// switch has no default case, which lets a compiler warn when an enumerator is added without a
// name.
const char* ImportanceName(sdk::NotificationImportance i) {
    switch (i) {
        case sdk::NotificationImportance::None: return "none";
        case sdk::NotificationImportance::Min: return "min";
        case sdk::NotificationImportance::Low: return "low";
        case sdk::NotificationImportance::Default: return "default";
        case sdk::NotificationImportance::High: return "high";
        case sdk::NotificationImportance::Max: return "max";
    }
    // Reached only by a value that matches none of the cases above.
    return "default";
}

// Built like ImportanceName, with `private` as the answer for a value outside the named ones.
const char* VisibilityName(sdk::LockScreenVisibility v) {
    switch (v) {
        case sdk::LockScreenVisibility::Secret: return "secret";
        case sdk::LockScreenVisibility::Private: return "private";
        case sdk::LockScreenVisibility::Public: return "public";
    }
    return "private";
}

// {permission, channel, scheduled, shown, cancelled, counts, backend, pushToken}
const SimFieldRegistration notificationsField("notifications", []() -> Json {
    auto& service = sdk::Sdk::Notifications();
    Json out;
    out["backend"] = service.Backend().Description();
    out["permission"] = sdk::ToString(service.Permission());
    // Says only whether there is a token; the token text itself is not put into the state.
    out["pushToken"] = sdk::Sdk::Push().HasToken();
    // The game's one channel, when registered.
    out["channel"] = nullptr;
    // Both steps can come back empty: the notification unit may not exist yet, and its channel may
    // not be registered. In either case `channel` keeps the null set above.
    if (auto* unit = VeyGame::Get<VeyNotification>()) {
        if (auto c = service.Channel(unit->AndroidChanelID)) {
            out["channel"] = {{"id", c->id},
                              {"name", c->name},
                              {"description", c->description},
                              {"group", c->group},
                              {"importance", ImportanceName(c->importance)},
                              {"canBypassDnd", c->canBypassDnd},
                              {"canShowBadge", c->canShowBadge},
                              {"enableLights", c->enableLights},
                              {"enableVibration", c->enableVibration},
                              {"lockScreenVisibility", VisibilityName(c->lockScreenVisibility)}};
        }
    }
    Json scheduled = Json::array(), shown = Json::array(), cancelled = Json::array();
    // One pass sorts the records into three lists, and each list keeps the order in which the
    // service returns them.
    for (const sdk::NotificationRecord& r : service.Records()) {
        Json e = {{"id", r.id},
                  {"title", r.notification.title},
                  {"text", r.notification.text},
                  {"fireTime", LocalIso(r.notification.fireTime)},
                  {"delivered", r.delivered}};
        // Just one case runs for a record, so moving `e` away is fine: nothing reads it
        // afterwards.
        switch (r.status) {
            case sdk::NotificationStatus::Scheduled: scheduled.push_back(std::move(e)); break;
            case sdk::NotificationStatus::Shown: shown.push_back(std::move(e)); break;
            case sdk::NotificationStatus::Cancelled: cancelled.push_back(std::move(e)); break;
        }
    }
    // Has to be done before the lists are moved out below. A moved-from Json is null and has size
    // 0, so later the counts would all read 0.
    out["counts"] = {{"scheduled", scheduled.size()}, {"shown", shown.size()}, {"cancelled", cancelled.size()}};
    out["scheduled"] = std::move(scheduled);
    out["shown"] = std::move(shown);
    out["cancelled"] = std::move(cancelled);
    return out;
});

}  // namespace
