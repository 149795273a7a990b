/*
 * Runs the notification service against a temporary folder, a clock the test moves by hand and a
 * string that stands for the remembered permission answer. Tests drop a service and open another
 * on the same folder to see what was kept on disk, while the clock and the remembered answer live
 * on in the fixture. A scripted permission is shared by all services in the process, so it is
 * cleared after each test. Sending with success needs a granted permission and a registered
 * channel first.
 */
#include "platform/sdk/LocalNotifications.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/sdk/MainThreadPump.h"

namespace plexo::sdk {
namespace {

// The services hold lambdas that point back into this fixture, so none may be used after it is
// gone.
class NotificationServiceTest : public ::testing::Test {
protected:
    void TearDown() override { NotificationService::SetScriptedPermission(std::nullopt); }
    std::unique_ptr<NotificationService> Open() {
        NotificationService::Options o;
        o.dataDir = dir.Path();
        // Read through the fixture at each call, so assigning to now moves time for a service that
        // is already open.
        o.clock = [this] { return now; };
        o.permissionMemory.load = [this] { return remembered; };
        o.permissionMemory.save = [this](const std::string& a) { remembered = a; };
        return std::make_unique<NotificationService>(std::move(o));
    }
    static LocalNotification At(SystemTime t, std::string text) {
        LocalNotification n;
        n.title = "Plexo Vora";
        n.text = std::move(text);
        n.fireTime = t;
        return n;
    }
    // The order matters: the question is asked before it is answered, and the channel is
    // registered before a test sends to it.
    std::unique_ptr<NotificationService> Allowed() {
        auto s = Open();
        s->RequestPermission();
        s->AnswerPermission(true);
        NotificationChannel c;
        c.id = "ch";
        s->RegisterChannel(c);
        return s;
    }

    testing::TempDir dir{"plexo_notifications"};
    SystemTime now = SystemTime(std::chrono::seconds(1'772'352'000));
    std::string remembered;
};

// Covers a restart with one cancelled and one waiting record, then a restart on a file whose
// fields have the wrong types.
TEST_F(NotificationServiceTest, TheRecordSurvivesARestartAndIdsGoOn) {
    auto s = Allowed();
    const int a = s->Send(At(now + std::chrono::hours(1), "a"), "ch");
    const int b = s->Send(At(now + std::chrono::hours(2), "b"), "ch");
    s->Cancel(a);
    s.reset();
    // b was set for 120 minutes after the start. At 90 it must still be scheduled, and the 31
    // minutes added later make it 121, just past due.
    now += std::chrono::minutes(90);  // b is due only after another half hour
    s = Open();
    auto records = s->Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].status, NotificationStatus::Cancelled);
    EXPECT_EQ(records[1].status, NotificationStatus::Scheduled);
    EXPECT_EQ(records[1].notification.text, "b");
    now += std::chrono::minutes(31);
    EXPECT_EQ(s->Records()[1].status, NotificationStatus::Shown);
    // The id counter must survive the restart too, or a new notification could take the id of an
    // old one.
    EXPECT_GT(s->Send(At(now, "c"), "ch"), b);
    // A damaged file is a fresh start, not a stop.
    s.reset();
    // This parses as JSON, but the ids are strings and one entry is a bare number. The service
    // must drop it all and count from 1 again.
    std::ofstream(dir.File(NotificationService::kFileName)) << R"({"nextId": "x", "notifications": [{"id": "y"}, 3]})";
    s = Open();
    EXPECT_TRUE(s->Records().empty());
    EXPECT_EQ(s->Send(At(now, "d"), "ch"), 1);
}

TEST_F(NotificationServiceTest, NothingIsShownWithoutAChannelOrPermission) {
    auto s = Open();
    s->RequestPermission();
    s->AnswerPermission(false);
    NotificationChannel c;
    c.id = "ch";
    s->RegisterChannel(c);
    const int refused = s->Send(At(now, "no permission"), "ch");
    s = Allowed();
    const int unregistered = s->Send(At(now, "no channel"), "other");
    // A refused send may leave a record or none. Where there is one, it must be neither delivered
    // nor shown.
    for (const auto& r : s->Records()) {
        if (r.id == refused || r.id == unregistered) {
            EXPECT_FALSE(r.delivered);
            EXPECT_NE(r.status, NotificationStatus::Shown);
        }
    }
}

// The table sets a remembered answer against a scripted one. A scripted Denied beats a remembered
// "allowed", but a scripted Pending gives no answer, so the remembered one stands.
TEST_F(NotificationServiceTest, PermissionAnswersAndTheirMemory) {
    struct Case {
        std::string remembered;
        std::optional<NotificationPermission> scripted;
        NotificationPermission status;
    };
    const Case cases[] = {
        {"", std::nullopt, NotificationPermission::Pending},
        {"allowed", std::nullopt, NotificationPermission::Allowed},
        {"denied", std::nullopt, NotificationPermission::Denied},
        {"allowed", NotificationPermission::Denied, NotificationPermission::Denied},
        {"allowed", NotificationPermission::Pending, NotificationPermission::Allowed},
        {"", NotificationPermission::Pending, NotificationPermission::Pending},
    };
    for (const Case& c : cases) {
        remembered = c.remembered;
        NotificationService::SetScriptedPermission(c.scripted);
        auto s = Open();
        s->RequestPermission();
        EXPECT_EQ(s->Permission(), c.status) << c.remembered;
    }
    // A script answering while the question is open settles it.
    NotificationService::SetScriptedPermission(NotificationPermission::Pending);
    // With no remembered answer and a script that says Pending, the request leaves the question
    // open, which the next step needs.
    remembered.clear();
    auto s = Open();
    s->RequestPermission();
    ASSERT_TRUE(s->QuestionOpen());
    NotificationService::SetScriptedPermission(NotificationPermission::Allowed);
    // The same service picks up the new script without another request, and its question is closed
    // afterwards.
    EXPECT_EQ(s->Permission(), NotificationPermission::Allowed);
    EXPECT_FALSE(s->QuestionOpen());
}

// Cancels 30 more than the limit, then adds one that waits. The result is the limit plus one, so
// waiting records do not count against the finished history and are not pushed out by it.
TEST_F(NotificationServiceTest, FinishedHistoryIsKeptToItsLimit) {
    auto s = Allowed();
    for (std::size_t i = 0; i < NotificationService::kHistoryLimit + 30; ++i)
        s->Cancel(s->Send(At(now + std::chrono::hours(1), "x"), "ch"));
    const int waiting = s->Send(At(now + std::chrono::hours(1), "waiting"), "ch");
    const auto records = s->Records();
    EXPECT_EQ(records.size(), NotificationService::kHistoryLimit + 1);
    EXPECT_EQ(records.back().id, waiting);
}

}  // namespace
}  // namespace plexo::sdk
