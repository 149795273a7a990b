/*
 * Drives the notification unit against the SDK's notification and push services on a virtual
 * clock, so waits of hours or days take no real time. A test sets the config, lives and saved
 * data, calls the unit, lets frames or seconds pass for the permission routine, then reads the
 * service's records by status. The saved data carries the message rotation index and the refill id
 * between calls. The player's answer to the permission question is kept in the fixture, which lets
 * a test configure the services again and play the next start of the app.
 */
#include "notifications/VeyNotification.h"

#include <algorithm>

#include "platform/sdk/LocalNotifications.h"
#include "progression/DataManager.h"
#include "progression/LifeSystem.h"
#include "services/ServiceFixture.h"

namespace plexo {
namespace {

using sdk::NotificationPermission;
using sdk::NotificationRecord;
using sdk::NotificationStatus;

// The unit on a virtual clock, its services recorded in the fixture's folder.
class VeyNotificationTest : public testing::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        // The rotation index and refill id live in this static data, so it is replaced before each
        // test to keep one test's values out of the next.
        DataManager::data = DataModule{};
        LifeSystem::totalLives(5);
        engine::Clock::UseVirtual(engine::DateTime::ParseIso8601("2026-03-01T08:00:00Z"));
        engine::Clock::SetLocalOffsetOverride(0);
        sdk::NotificationService::SetScriptedPermission(NotificationPermission::Allowed);
        ConfigureNotifications();
        // The reader captures the fixture and looks at its config at each call, so a test can
        // change a field after Init and the unit will see it.
        VeyNotification::ReadConfig = [this] { return config; };
        config.on = true;
        config.period = 86400;
        config.number_of_times = 3;
        config.messages = {"m0", "m1"};
        config.heart_notification = {true, 5, "Lives are full!", "Play now", 60};
        DataManager::data.lifeTime = 1800;
        DataManager::data.remainsTime = 100;
        unit = Make<VeyNotification>("VeyNotification");
        unit->Init(false);
    }
    void TearDown() override {
        sdk::NotificationService::SetScriptedPermission(std::nullopt);
        engine::Clock::SetLocalOffsetOverride(std::nullopt);
        ServiceFixture::TearDown();
    }
    void ConfigureNotifications() {
        sdk::Sdk::Config c;
        c.dataDir = dir.Path();
        c.remoteSource = source;
        // The service must share the engine's virtual clock. With its own time, Clock::AddSeconds
        // would not bring a notification any closer to its fire time.
        c.notificationClock = [] {
            return sdk::SystemTime(std::chrono::milliseconds(
                static_cast<std::int64_t>(engine::Clock::UtcNow().ToUnixSeconds() * 1000.0)));
        };
        // Load and save go to a fixture string that outlives Configure. A second call to this
        // helper therefore acts as a new start that still knows the stored answer, unless the test
        // clears it.
        c.notificationPermission.load = [this] { return remembered; };
        c.notificationPermission.save = [this](const std::string& a) { remembered = a; };
        sdk::Sdk::Configure(c);
    }
    static sdk::NotificationService& Service() { return sdk::Sdk::Notifications(); }
    std::vector<NotificationRecord> With(NotificationStatus s) {
        std::vector<NotificationRecord> out;
        for (auto& r : Service().Records())
            if (r.status == s) out.push_back(r);
        return out;
    }
    // Seconds from the virtual clock's now to the record's fire time.
    static double SecondsAhead(const NotificationRecord& r) {
        // Converted to whole milliseconds just as the service's clock is, so both sides of the
        // subtraction are cut off in the same way.
        const auto now = std::chrono::milliseconds(
            static_cast<std::int64_t>(engine::Clock::UtcNow().ToUnixSeconds() * 1000.0));
        return std::chrono::duration<double>(r.notification.fireTime.time_since_epoch() - now).count();
    }

    Notification_Config config;
    std::string remembered;
    VeyNotification* unit = nullptr;
};

TEST_F(VeyNotificationTest, RemindersAllFireAtNowPlusPeriodWithRotatingMessages) {
    struct Case {
        int32_t times;
        std::vector<std::string> messages;
        int32_t messageNoti;
        std::vector<std::string> texts;
        int32_t messageNotiAfter;
    };
    // The stored index runs on across set-ups and its remainder picks the text. Starting at 5 with
    // two messages, 5, 6 and 7 give m1, m0, m1 and leave 8. Starting at -4 with three messages, a
    // plain C++ remainder would be -1, so it has to be brought up to 2, giving m2, then m0 for -3,
    // and leaving -2.
    const Case cases[] = {
        {3, {"m0", "m1"}, 5, {"m1", "m0", "m1"}, 8},
        {0, {"m0", "m1"}, 5, {}, 5},
        {2, {"m0", "m1", "m2"}, -4, {"m2", "m0"}, -2},  // a stored index below zero still picks a message
        {2, {}, 7, {}, 7},                               // no messages: refused, nothing taken from the rotation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        // The log is searched for the refusal further down, so lines from the previous case must
        // not be there.
        engine::Log::ClearLines();
        config.number_of_times = c.times;
        config.messages = c.messages;
        DataManager::data.messageNoti = c.messageNoti;
        // Sent before the set-up to show that InitNotification clears what it finds. The same
        // clearing removes the previous case's reminders, which is why the scheduled texts below
        // belong to this case alone.
        const int earlier = unit->SendAndroidLocalNotification("old", "old", "", engine::Clock::Now(), true);
        unit->InitNotification();
        Frame();
        std::vector<std::string> texts;
        for (const auto& r : With(NotificationStatus::Scheduled)) {
            texts.push_back(r.notification.text);
            EXPECT_EQ(r.notification.title, "Plexo Vora");
            EXPECT_NEAR(SecondsAhead(r), 86400.0, 0.1);
            EXPECT_TRUE(r.notification.showInForeground);
            EXPECT_TRUE(r.notification.bigTextStyle);
            EXPECT_EQ(r.notification.color.r, 1.0f);
            EXPECT_EQ(r.notification.color.a, 1.0f);
            EXPECT_EQ(r.notification.intentData, "");
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(DataManager::data.messageNoti, c.messageNotiAfter);
        // Whatever was scheduled or shown before the set-up is gone.
        const auto cancelled = With(NotificationStatus::Cancelled);
        EXPECT_TRUE(std::any_of(cancelled.begin(), cancelled.end(), [&](auto& r) { return r.id == earlier; }));
        const auto lines = LogManager::Lines();
        const bool refusedLine = std::any_of(lines.begin(), lines.end(), [](auto& l) {
            return l.error && l.text.find("no messages") != std::string::npos;
        });
        // The refusal is logged only when reminders were asked for and there is no text to show.
        // Asking for zero reminders is a valid setting and stays silent.
        EXPECT_EQ(refusedLine, c.times > 0 && c.messages.empty());
    }
}

TEST_F(VeyNotificationTest, PermissionIsPolledEveryHalfSecondAndRefusalStopsEverything) {
    int completed = 0;
    VeyNotification::OnInitCompleted.Subscribe([&] { ++completed; });
    LogManager::SetTestMode(true);
    sdk::NotificationService::SetScriptedPermission(std::nullopt);  // the player is asked
    unit->InitNotification();
    ASSERT_TRUE(Service().QuestionOpen());
    // With a look every half second, this wait ends between the looks at 1.0 and 1.5. The answer
    // given at 1.2 is still unseen at 1.4, and the look at 1.5 has passed by 1.8.
    Seconds(1.2);
    EXPECT_TRUE(With(NotificationStatus::Scheduled).empty());
    Service().AnswerPermission(true);
    EXPECT_EQ(remembered, "allowed");
    Seconds(0.2);
    EXPECT_TRUE(With(NotificationStatus::Scheduled).empty());  // seen at the next half-second look
    Seconds(0.4);
    EXPECT_EQ(With(NotificationStatus::Scheduled).size(), 3u);
    // The completion event comes once per successful set-up, not once per look; the refusal
    // further down leaves this count at 1.
    EXPECT_EQ(completed, 1);
    ASSERT_TRUE(Service().Channel("com.vey.plexovora"));
    const auto ch = *Service().Channel("com.vey.plexovora");
    EXPECT_EQ(ch.description, "Plexo Vora chanel");
    EXPECT_EQ(ch.importance, sdk::NotificationImportance::High);
    EXPECT_EQ(ch.lockScreenVisibility, sdk::LockScreenVisibility::Public);
    EXPECT_TRUE(ch.canShowBadge && ch.enableLights && ch.enableVibration && !ch.canBypassDnd);
    EXPECT_TRUE(Logged("Allow notification" + std::string(55, 'n')));

    // Next start, "not now": no channel, no reminders, nothing remembered, asked again after that.
    remembered.clear();
    // The stored answer was cleared first; otherwise this start would load "allowed" and have
    // nothing to ask.
    ConfigureNotifications();
    unit->InitNotification();
    Service().AnswerPermission(false);
    Seconds(1.0);
    EXPECT_EQ(Service().Permission(), NotificationPermission::Denied);
    EXPECT_FALSE(Service().Channel("com.vey.plexovora"));
    EXPECT_TRUE(With(NotificationStatus::Scheduled).empty());
    EXPECT_EQ(completed, 1);
    // A "not now" is not written to storage, which is what lets the following start put the
    // question again.
    EXPECT_EQ(remembered, "");
    ConfigureNotifications();
    unit->InitNotification();
    EXPECT_TRUE(Service().QuestionOpen());
}

TEST_F(VeyNotificationTest, RefillFiresWhenHLivesHaveRefilledPlusTheExtraSeconds) {
    struct Case {
        int32_t heart;
        double seconds;  // time 60 + lifeTime 1800 x (h - 1) + remainsTime 100
    };
    // The configured heart count is held to 1..5 before it is used. With h = 3 the delay is 60 +
    // 1800 x 2 + 100 = 3760 s; 0 counts as 1 and gives 160 s, and 9 counts as 5 and gives 60 +
    // 1800 x 4 + 100 = 7360 s.
    for (const Case& c : {Case{0, 160}, Case{1, 160}, Case{3, 3760}, Case{9, 7360}}) {
        SCOPED_TRACE(c.heart);
        config.heart_notification.heart = c.heart;
        LifeSystem::totalLives(0);
        unit->ScheduleLivesRefilled();
        const auto scheduled = With(NotificationStatus::Scheduled);
        ASSERT_FALSE(scheduled.empty());
        const NotificationRecord& r = scheduled.back();
        EXPECT_EQ(r.id, DataManager::data.notiRefillId);
        EXPECT_EQ(r.notification.title, "Lives are full!");
        EXPECT_EQ(r.notification.text, "Play now");
        EXPECT_NEAR(SecondsAhead(r), c.seconds, 0.1);
        // Clears this case's refill so that the next round finds just its own record among the
        // scheduled ones.
        unit->CancelRefillNoti();
    }
}

TEST_F(VeyNotificationTest, NoRefillWhileLivesAreLeftOrWhenSwitchedOff) {
    // Each call fails one condition alone: first a life is left while the switch is on, then no
    // lives are left while the switch is off.
    LifeSystem::totalLives(1);
    unit->ScheduleLivesRefilled();
    LifeSystem::totalLives(0);
    config.heart_notification.on = false;
    unit->ScheduleLivesRefilled();
    EXPECT_TRUE(Service().Records().empty());
    // The id is still the one from the fresh save data, so a skipped schedule leaves no trace of a
    // notification that does not exist.
    EXPECT_EQ(DataManager::data.notiRefillId, 0);
}

TEST_F(VeyNotificationTest, CancelRefillRemovesItWaitingOrShownAndLeavesTheRest) {
    unit->InitNotification();
    Frame();
    LifeSystem::totalLives(0);
    unit->ScheduleLivesRefilled();
    const int first = DataManager::data.notiRefillId;
    unit->CancelRefillNoti();
    unit->ScheduleLivesRefilled();
    // Late enough for the refill, due at 7360 s, yet far short of the reminders at 86400 s, so
    // exactly one notification is shown.
    engine::Clock::AddSeconds(7400);  // past its time (60 + 4 x 1800 + 100 s): shown
    ASSERT_EQ(With(NotificationStatus::Shown).size(), 1u);
    unit->CancelRefillNoti();
    EXPECT_TRUE(With(NotificationStatus::Shown).empty());
    const auto cancelled = With(NotificationStatus::Cancelled);
    // Both refills end as Cancelled, the first while it was waiting and the second after it was
    // shown.
    EXPECT_EQ(cancelled.size(), 2u);
    EXPECT_EQ(cancelled.front().id, first);
    EXPECT_EQ(With(NotificationStatus::Scheduled).size(), 3u);  // the reminders
}

TEST_F(VeyNotificationTest, RefillWithoutPermissionKeepsItsIdAndIsNeverShown) {
    sdk::NotificationService::SetScriptedPermission(NotificationPermission::Denied);
    unit->InitNotification();
    Frame();
    LifeSystem::totalLives(0);
    unit->ScheduleLivesRefilled();
    // The id is stored even though permission was denied, so a non-zero id does not prove that the
    // player will see anything.
    EXPECT_NE(DataManager::data.notiRefillId, 0);
    // Two days go past both the refill's time and the reminders' period, so a notification wrongly
    // let through would have turned to Shown.
    engine::Clock::AddSeconds(86400 * 2);
    EXPECT_TRUE(With(NotificationStatus::Shown).empty());
}

TEST_F(VeyNotificationTest, HugeConfiguredNumbersStayWithinBounds) {
    config.number_of_times = 1'000'000;
    config.period = INT64_MAX;
    // One step below the largest int32, so the second reminder already takes the index past the
    // limit.
    DataManager::data.messageNoti = INT32_MAX - 1;
    unit->InitNotification();
    Frame();
    const auto scheduled = With(NotificationStatus::Scheduled);
    // The count comes from configuration, so it is cut to kMaxReminders; a million requests must
    // not become a million records.
    ASSERT_EQ(scheduled.size(), static_cast<size_t>(VeyNotification::kMaxReminders));
    EXPECT_GE(DataManager::data.messageNoti, 0);  // wrapped, not overflowed
    // Adding a period of INT64_MAX to the present would overflow and could land in the past. The
    // test asks for a moment more than 200 years ahead and leaves the exact end of the range open.
    EXPECT_GT(SecondsAhead(scheduled.front()), 86400.0 * 365 * 200);  // as late as a moment can be
}

TEST_F(VeyNotificationTest, PushTokenIsKeptButNeverLoggedAndMessageDataIsLogged) {
    sdk::Sdk::Push().DeliverToken("device-secret-42");
    sdk::Sdk::Push().DeliverMessage({{"level", "12"}, {"promo", "spring"}});
    Frame();
    EXPECT_EQ(VeyNotification::DeviceTokenID, "device-secret-42");
    EXPECT_TRUE(Logged("Received Registration Token: "));
    EXPECT_TRUE(Logged("Data của notification nhận được là level : 12"));
    EXPECT_TRUE(Logged("Data của notification nhận được là promo : spring"));
    // Every line is searched, because the token could slip into a message other than the
    // registration line.
    for (const auto& l : LogManager::Lines()) EXPECT_EQ(l.text.find("device-secret-42"), std::string::npos) << l.text;
}

TEST_F(VeyNotificationTest, SwitchedOffUnitNeitherListensNorSetsUp) {
    // The unit made in SetUp is already listening. Configuring again detaches it, so a token
    // arriving below could only have been taken by the switched-off unit.
    ConfigureNotifications();
    // The flag is set in the callback handed to Make, ahead of Init, because Init is where the
    // unit would start to listen.
    auto* off = Make<VeyNotification>("Off", [](VeyNotification& u) { u.enableVEY = false; });
    off->Init(false);
    off->InitNotification();
    Frame();
    sdk::Sdk::Push().DeliverToken("t");
    Frame();
    EXPECT_TRUE(VeyNotification::DeviceTokenID.empty());
    EXPECT_TRUE(Service().Records().empty());
    EXPECT_FALSE(off->PermissionRoutineRunning());
}

TEST_F(VeyNotificationTest, SettingsSwitchOffClearsEverythingAndOnAgainSetsUpAfterARefusal) {
    // No scripted answer, so the answers given here and the stored one decide the permission.
    sdk::NotificationService::SetScriptedPermission(std::nullopt);
    unit->InitNotification();
    Service().AnswerPermission(false);
    Seconds(0.6);
    EXPECT_TRUE(With(NotificationStatus::Scheduled).empty());
    // Turning the switch on counts as the player's consent: it stores "allowed" and runs the
    // set-up without a new question, even after a refusal in the same session.
    unit->SetAllowedByPlayer(true);
    Frame();
    EXPECT_EQ(remembered, "allowed");
    EXPECT_EQ(With(NotificationStatus::Scheduled).size(), 3u);
    unit->SetAllowedByPlayer(false);
    EXPECT_EQ(remembered, "denied");
    EXPECT_TRUE(With(NotificationStatus::Scheduled).empty());
    // Remembered as off: the next start asks nothing and schedules nothing.
    ConfigureNotifications();
    // A "denied" stored by the settings switch is final until the switch is used again, unlike the
    // "not now" answer to the question, which is not stored.
    unit->InitNotification();
    Frame();
    EXPECT_FALSE(Service().QuestionOpen());
    EXPECT_EQ(Service().Permission(), NotificationPermission::Denied);
    EXPECT_TRUE(With(NotificationStatus::Scheduled).empty());
}

}  // namespace
}  // namespace plexo
