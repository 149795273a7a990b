// The ad SDK: VAST documents against what the SDK makes of them, a loopback ad
// server end to end (wrappers, media, tracking pings), the consent gate and the
// headless timeline of an ad on screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/net/LocalHttpServer.h"
#include "platform/net/Reachability.h"
#include "platform/sdk/AdPresentation.h"
#include "platform/sdk/AdService.h"
#include "platform/sdk/Consent.h"
#include "platform/sdk/MobileAds.h"
#include "platform/sdk/Sdk.h"
#include "platform/sdk/Vast.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Application.h"

namespace plexo::sdk {
namespace {

// Reads a file from the vast folder under PLEXO_SOURCE_DIR, or under the working directory when
// that is unset, and puts the given host in place of each HOST. A file that cannot be opened gives
// an empty string and no error here, so the trouble shows only in the caller's checks.
std::string Fixture(const std::string& name, const std::string& host) {
    const char* src = std::getenv("PLEXO_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : ".") + "/tests/platform/sdk/vast/" + name);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    for (auto at = text.find("HOST"); at != std::string::npos; at = text.find("HOST", at)) text.replace(at, 4, host);
    return text;
}

// ---------------------------------------------------------------- parsing

struct VastCase {
    const char* name;
    std::string text;
    AdFormat format;
    bool loads;
    int errorCode;             // AdError code when it does not load
    const char* messagePart;   // in the error message
    const char* adapter;       // response's adapter class name
    std::int64_t micros;       // -1: no price
    const char* media;         // the chosen media address, in part
};

TEST(Vast, DocumentsGiveTheAdOrAClearError) {
    std::string inl = Fixture("inline.xml", "h");
    std::string big(vast::kMaxDocumentBytes + 1, ' ');
    // Which fields count depends on loads: errorCode and messagePart are read only for rows that
    // fail, and adapter, micros and media only for rows that load. The others are fillers.
    const std::vector<VastCase> cases = {
        {"inline video: best-fit mp4, CPM price, extras", inl, AdFormat::Interstitial, true, 0, "",
         "StudioVastAdapter", 2500, "fit.mp4"},
        {"same document as a banner: the companion image", inl, AdFormat::Banner, true, 0, "", "StudioVastAdapter",
         2500, "banner.png"},
        {"static interstitial from a NonLinear image",
         R"(<VAST version="3.0"><Ad><InLine><AdSystem>S</AdSystem><Creatives><Creative><NonLinearAds>
            <NonLinear width="360" height="640"><StaticResource creativeType="image/png">http://h/i.png</StaticResource>
            </NonLinear></NonLinearAds></Creative></Creatives></InLine></Ad></VAST>)",
         AdFormat::Interstitial, true, 0, "", "S", -1, "i.png"},
        {"no Pricing: no price; no AdSystem: VAST",
         R"(<VAST version="4.0"><Ad><InLine><Creatives><Creative><Linear><Duration>00:00:05</Duration>
            <MediaFiles><MediaFile type="video/mp4" width="10" height="10">http://h/v.mp4</MediaFile></MediaFiles>
            </Linear></Creative></Creatives></InLine></Ad></VAST>)",
         AdFormat::Rewarded, true, 0, "", "VAST", -1, "v.mp4"},
        {"non-CPM pricing is not a paid value",
         R"(<VAST version="4.0"><Ad><InLine><Pricing model="CPC" currency="USD">3</Pricing><Creatives><Creative>
            <Linear><Duration>00:00:05</Duration><MediaFiles><MediaFile type="video/mp4" width="1" height="1">
            http://h/v.mp4</MediaFile></MediaFiles></Linear></Creative></Creatives></InLine></Ad></VAST>)",
         AdFormat::Interstitial, true, 0, "", "VAST", -1, "v.mp4"},
        {"only webm video", R"(<VAST version="4.0"><Ad><InLine><Creatives><Creative><Linear><Duration>00:00:05</Duration>
            <MediaFiles><MediaFile type="video/webm" width="1" height="1">http://h/v.webm</MediaFile></MediaFiles>
            </Linear></Creative></Creatives></InLine></Ad></VAST>)",
         AdFormat::Interstitial, false, AdError::MediaError, "video/mp4", "", -1, ""},
        {"video without a duration", R"(<VAST version="4.0"><Ad><InLine><Creatives><Creative><Linear>
            <MediaFiles><MediaFile type="video/mp4" width="1" height="1">http://h/v.mp4</MediaFile></MediaFiles>
            </Linear></Creative></Creatives></InLine></Ad></VAST>)",
         AdFormat::Interstitial, false, AdError::InvalidResponse, "Duration", "", -1, ""},
        {"banner from a video-only ad", R"(<VAST version="4.0"><Ad><InLine><Creatives><Creative><Linear>
            <Duration>00:00:05</Duration><MediaFiles><MediaFile type="video/mp4" width="1" height="1">http://h/v.mp4
            </MediaFile></MediaFiles></Linear></Creative></Creatives></InLine></Ad></VAST>)",
         AdFormat::Banner, false, AdError::MediaError, "banner image", "", -1, ""},
    };
    for (const VastCase& c : cases) {
        SCOPED_TRACE(c.name);
        vast::Document doc;
        vast::ParseError perr;
        // Every row must parse, even those that fail to load: what is refused there is the
        // conversion to a creative, not the XML. A failed ASSERT also ends the whole test, so
        // later rows would not run.
        ASSERT_TRUE(vast::Parse(c.text, doc, perr)) << perr.message;
        ASSERT_FALSE(doc.Empty());
        AdSourceRequest req;
        req.format = c.format;
        req.bannerWidth = 1080, req.bannerHeight = 168;
        AdCreative creative;
        AdSourceResult result;
        // The empty list means no wrappers led to this ad. InlineDetailsAndWrapperTrackingMerge
        // passes one.
        bool ok = CreativeFromVast(doc.ads[0], {}, req, creative, result, nullptr, nullptr);
        ASSERT_EQ(ok, c.loads) << result.error.message;
        if (!ok) {
            EXPECT_EQ(result.error.code, c.errorCode);
            EXPECT_NE(result.error.message.find(c.messagePart), std::string::npos) << result.error.message;
            continue;
        }
        EXPECT_EQ(creative.response.mediationAdapterClassName, c.adapter);
        EXPECT_NE(creative.mediaPath.find(c.media), std::string::npos) << creative.mediaPath;
        // A missing or non-CPM price must leave the optional empty rather than give a zero value.
        // Where there is one, it is per impression in millionths of the currency: 2500 is 0.0025
        // an impression, or 2.50 per thousand.
        if (c.micros < 0) {
            EXPECT_FALSE(creative.price);
        } else {
            ASSERT_TRUE(creative.price);
            EXPECT_EQ(creative.price->valueMicros, c.micros);
            EXPECT_EQ(creative.price->precision, AdValuePrecision::Precise);
        }
    }
}

TEST(Vast, InlineDetailsAndWrapperTrackingMerge) {
    std::string inl = Fixture("inline.xml", "h");
    vast::Document doc, wrap;
    vast::ParseError e;
    ASSERT_TRUE(vast::Parse(inl, doc, e));
    ASSERT_TRUE(vast::Parse(Fixture("wrapper.xml", "h"), wrap, e));
    ASSERT_EQ(wrap.ads[0].kind, vast::Ad::Kind::Wrapper);
    EXPECT_EQ(wrap.ads[0].vastAdTagUri, "http://h/vast/inline.xml");
    AdSourceRequest req;
    AdCreative c;
    AdSourceResult r;
    // The wrapper goes in by pointer into wrap.ads, so wrap has to stay alive and unchanged during
    // the call.
    ASSERT_TRUE(CreativeFromVast(doc.ads[0], {&wrap.ads[0]}, req, c, r, nullptr, nullptr));
    EXPECT_EQ(c.duration, 8);
    ASSERT_TRUE(c.skipOffset);
    EXPECT_EQ(*c.skipOffset, 3);
    EXPECT_EQ(c.clickThrough, "https://example.com/landing");
    EXPECT_EQ(c.price->currencyCode, "EUR");
    ASSERT_TRUE(c.response.responseExtras);
    EXPECT_EQ(c.response.responseExtras->at("mediation_group_name"), "Group A");
    EXPECT_EQ(c.response.responseExtras->at("mediation_ab_test_name"), "Waterfall test");
    EXPECT_EQ(c.response.responseExtras->at("mediation_ab_test_variant"), "B");
    // Both the wrapper's and the in-line ad's pings.
    EXPECT_EQ(c.tracking["impression"].size(), 2u);
    // Indexing the map creates an empty entry for an event that was not collected, so a lost ping
    // shows as size 0 and not as an exception.
    EXPECT_EQ(c.tracking["complete"].size(), 2u);
    EXPECT_EQ(c.tracking["error"].size(), 2u);
}

TEST(Vast, BadDocumentsAreRefusedWithAReason) {
    struct Bad {
        std::string text;
        int code;
        const char* part;
    };
    // The last row is well-formed XML with the right root, so only its size can get it refused:
    // kMaxDocumentBytes spaces plus 13 characters of tags.
    const std::vector<Bad> bad = {
        {"<VAST version=\"4.0\"><Ad><InLine>", vast::kXmlParsingError, "not valid XML"},
        {"not xml at all", vast::kXmlParsingError, "not valid XML"},
        {"<html><body>hi</body></html>", vast::kSchemaValidationError, "not a VAST"},
        {"<VAST version=\"9.0\"/>", vast::kVersionNotSupported, "9.0"},
        {"<VAST>" + std::string(vast::kMaxDocumentBytes, ' ') + "</VAST>", vast::kXmlParsingError, "too large"},
    };
    for (const Bad& b : bad) {
        // Cut to 60 characters because one row is longer than the largest document the parser
        // takes.
        SCOPED_TRACE(b.text.substr(0, 60));
        vast::Document doc;
        vast::ParseError e;
        EXPECT_FALSE(vast::Parse(b.text, doc, e));
        EXPECT_EQ(e.code, b.code);
        EXPECT_NE(e.message.find(b.part), std::string::npos) << e.message;
    }
    vast::Document empty;
    vast::ParseError e;
    // A VAST root without an Ad is a valid answer, not a parse error, so callers have to ask
    // Empty() before they touch ads[0].
    ASSERT_TRUE(vast::Parse("<VAST version=\"4.2\"/>", empty, e));
    EXPECT_TRUE(empty.Empty());
    // An entity bomb: the DOCTYPE is not processed, so nothing expands.
    vast::Document bomb;
    ASSERT_TRUE(vast::Parse("<!DOCTYPE VAST [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
                            "<VAST><Ad><InLine><AdTitle>&b;</AdTitle></InLine></Ad></VAST>",
                            bomb, e));
    ASSERT_EQ(bomb.ads.size(), 1u);
    // The reference stays as literal text. Expanded, it would have been five times ten letters, 50
    // characters, and nesting more entities would multiply that at each level.
    EXPECT_EQ(bomb.ads[0].adTitle, "&b;");
}

TEST(Vast, ClockAndMacros) {
    // 0 hours, 1 minute and 2.5 seconds make 60 + 2.5 = 62.5. The fallback of -1 turns a refused
    // clock into a plain mismatch instead of reading an empty optional.
    EXPECT_EQ(vast::ParseClock("00:01:02.500").value_or(-1), 62.5);
    // All three fields are required, and minutes stop below 60, so a clock that breaks either rule
    // gives no value instead of a guess.
    EXPECT_FALSE(vast::ParseClock("1:2"));
    EXPECT_FALSE(vast::ParseClock("00:61:00"));
    // Every occurrence of a macro is replaced, not just the first: CACHEBUSTING stands twice in
    // the address and both get the same 123.
    EXPECT_EQ(vast::ReplaceMacros("a?cb=[CACHEBUSTING]&t=[TIMESTAMP]&x=[CACHEBUSTING]",
                                  {{"CACHEBUSTING", "123"}, {"TIMESTAMP", "T"}}),
              "a?cb=123&t=T&x=123");
}

// ---------------------------------------------------------------- the service

// The SDK as the game has it: fresh services on in-memory settings, driven by
// frames of 1/60 s.
class AdSdkTest : public ::testing::Test {
protected:
    // The SDK is given a pointer to this, so it has to outlive the services. TearDown resets the
    // SDK before the fixture's members are destroyed.
    storage::Settings settings;
    void SetUp() override {
        Sdk::Config c;
        c.adSettings = &settings;
        Sdk::Configure(c);
        // Focus and pause are process-wide and a full-screen ad changes both, so each test starts
        // from a focused, running game whatever the previous one left.
        engine::Application::SetFocus(true);
        engine::Application::SetPaused(false);
        ui::Application::Reset();
        // Does nothing, so a clicked ad opens no browser on the test machine. The addresses can
        // still be read from Opened().
        ui::Application::openHandler = [](const std::string&) {};
    }
    void TearDown() override {
        Sdk::Reset();
        ui::Application::Reset();
        // Clears the override that the server tests set, which would otherwise decide reachability
        // for the tests that follow.
        net::Reachability::SetOverride(std::nullopt);
    }
    AdService& Ads() { return Sdk::Ads(); }
    // Moves the ad service n/60 seconds on without waiting in real time, so Frames(60) is one
    // second of ad time. Load answers and ad events are delivered from these updates, which is why
    // tests run a frame before they look at a result.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Ads().Update(1.0 / 60);
    }
    // For work that takes real time, such as HTTP. The limit is wall-clock time, while every pass
    // also moves ad time by 1/60 s, so the two clocks drift apart. The condition is tested first:
    // if it already holds, no frame runs. Returns false when the time is up.
    bool FramesUntil(const std::function<bool()>& done, double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Frames(1);
            // Gives the loopback server and the transfers time to get on, instead of spinning
            // through frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Has to come before the first Load: consent is required by default, and a request without it
    // is answered with NotConsented.
    void NoConsentNeeded() { settings.SetInt(kConsentRequiredKey, 0); }
};

// Keeps the answer of one load. The callback holds a pointer to this object, so it must stay where
// it is, neither moved nor destroyed, until the answer has come.
template <class Ad>
struct Loaded {
    std::shared_ptr<Ad> ad;
    std::optional<AdError> error;
    // Separate from ad and error, so a test can tell "not answered yet" from either outcome.
    bool done = false;
    AdLoadCallback<Ad> Callback() {
        return [this](std::shared_ptr<Ad> a, std::optional<AdError> e) {
            ad = std::move(a);
            error = std::move(e);
            done = true;
        };
    }
};

TEST_F(AdSdkTest, ConsentGateRequiredByDefaultAndRemembered) {
    EXPECT_TRUE(Ads().ConsentRequired());
    EXPECT_FALSE(ConsentInformation::CanRequestAds());
    Loaded<InterstitialAd> early;
    // A refused load still answers through its callback on a frame, in the same way as a
    // successful one.
    InterstitialAd::Load("ca-app-pub-3940256099942544/1033173712", {}, early.Callback());
    Frames(1);
    ASSERT_TRUE(early.done);
    EXPECT_EQ(early.error->code, AdError::NotConsented);

    int updated = 0, formDone = 0;
    // Adding !e counts only calls without an error: an empty optional adds 1, a FormError adds 0.
    ConsentInformation::Update({}, [&](std::optional<FormError> e) { updated += !e; });
    Frames(1);
    EXPECT_EQ(updated, 1);
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required);
    ConsentForm::LoadAndShowConsentFormIfRequired([&](std::optional<FormError> e) { formDone += !e; });
    Frames(2);
    ASSERT_NE(AdPresentation::ConsentForm(), nullptr);
    EXPECT_EQ(formDone, 0);  // waits for the player
    ASSERT_TRUE(AdPresentation::AnswerConsent(false));
    Frames(1);
    EXPECT_EQ(formDone, 1);
    EXPECT_TRUE(ConsentInformation::CanRequestAds());
    EXPECT_FALSE(ConsentInformation::Personalized());  // a refusal: non-personalised ads
    EXPECT_EQ(settings.GetString(kConsentAnswerKey), "denied");

    // A later run remembers the answer: no form.
    Sdk::Config c;
    c.adSettings = &settings;
    // Configuring again with the same settings stands for a restart: the only thing carried over
    // by the test is what was stored there, the "denied" answer included.
    Sdk::Configure(c);
    // Counts every call, with or without an error, so formDone goes from 1 to 2: the callback must
    // come even when no form is shown, or a game waiting on it would hang at start-up.
    ConsentForm::LoadAndShowConsentFormIfRequired([&](std::optional<FormError>) { ++formDone; });
    Frames(1);
    EXPECT_EQ(formDone, 2);
    EXPECT_EQ(AdPresentation::ConsentForm(), nullptr);
    // The privacy entry reopens it; consenting makes ads personalised.
    ConsentForm::ShowPrivacyOptionsForm(nullptr);
    // The form is up as soon as the call returns, with no frame in between, and a null callback is
    // accepted.
    ASSERT_NE(AdPresentation::ConsentForm(), nullptr);
    AdPresentation::AnswerConsent(true);
    EXPECT_TRUE(ConsentInformation::Personalized());
}

TEST_F(AdSdkTest, ConsentUnderAgeAndNotRequiredAndFailingUpdate) {
    // Under age, ads may be requested without any form, but they are never personalised. The flag
    // counts at once, before a frame has delivered the update.
    ConsentInformation::Update({true}, nullptr);
    EXPECT_TRUE(ConsentInformation::CanRequestAds());
    EXPECT_FALSE(ConsentInformation::Personalized());
    bool done = false;
    ConsentForm::LoadAndShowConsentFormIfRequired([&](auto) { done = true; });
    Frames(1);
    EXPECT_TRUE(done);
    EXPECT_EQ(AdPresentation::ConsentForm(), nullptr);

    // Drops the under-age state of the first half. The checks below expect personalised ads, which
    // that state rules out.
    Ads().ResetConsent();
    NoConsentNeeded();
    EXPECT_TRUE(ConsentInformation::CanRequestAds());
    EXPECT_TRUE(ConsentInformation::Personalized());

    // Makes the next update fail on purpose. The message has to reach the callback unchanged.
    Ads().SetConsentUpdateError("consent server down");
    std::optional<FormError> err;
    ConsentInformation::Update({}, [&](std::optional<FormError> e) { err = e; });
    Frames(1);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->message, "consent server down");
}

TEST_F(AdSdkTest, StartUpReportsAdaptersAndRequestConfigurationMapsToJson) {
    std::map<std::string, AdapterStatus> statuses;
    MobileAds::Initialize([&](const InitializationStatus& s) { statuses = s.adapterStatusMap; });
    EXPECT_FALSE(MobileAds::IsInitialized());  // never inside the call
    Frames(1);
    EXPECT_TRUE(MobileAds::IsInitialized());
    ASSERT_FALSE(statuses.empty());
    for (const auto& [name, st] : statuses) EXPECT_EQ(st.initializationState, AdapterStatus::State::Ready) << name;
    RequestConfiguration rc;
    rc.tagForUnderAgeOfConsent = RequestConfiguration::TagForUnderAgeOfConsent::False;
    MobileAds::SetRequestConfiguration(rc);
    EXPECT_NE(MobileAds::GetRequestConfiguration().ToJson().find("\"TagForUnderAgeOfConsent\":0"), std::string::npos);
    bool ran = false;
    // The thread is joined before ran is looked at, so the task is surely queued by then. That it
    // is still false shows the task does not run on the calling thread but waits for the next
    // update, and it also keeps the flag free of a data race.
    std::thread([&] { MobileAds::ExecuteInUpdate([&] { ran = true; }); }).join();
    EXPECT_FALSE(ran);
    Frames(1);
    EXPECT_TRUE(ran);
}

// The headless timeline of the test network's rewarded video: it runs in game
// time, earns at the end, and the game loses focus and pauses meanwhile.
TEST_F(AdSdkTest, RewardedTimelineEarnsAtTheEndWithLifecycle) {
    NoConsentNeeded();
    Loaded<RewardedAd> l;
    RewardedAd::Load("ca-app-pub-3940256099942544/5224354917", {}, l.Callback());
    EXPECT_FALSE(l.done);
    Frames(1);
    ASSERT_TRUE(l.ad) << (l.error ? l.error->message : "");
    EXPECT_EQ(l.ad->GetResponseInfo()->GetMediationAdapterClassName(), "PlexoTestNetworkAdapter");
    std::vector<std::string> events;
    std::optional<AdValue> paid;
    l.ad->OnAdFullScreenContentOpened = [&] { events.push_back("opened"); };
    l.ad->OnAdImpressionRecorded = [&] { events.push_back("impression"); };
    l.ad->OnAdPaid = [&](const AdValue& v) { paid = v; };
    l.ad->OnAdFullScreenContentClosed = [&] { events.push_back("closed"); };
    int earned = 0;
    EXPECT_TRUE(l.ad->CanShowAd());
    EXPECT_EQ(Ads().Units()["ca-app-pub-3940256099942544/5224354917"].loaded, 1);
    l.ad->Show([&](const AdReward&) { ++earned; });
    // Show takes the ad at once, before any frame: it is already on screen and can no longer be
    // shown a second time. Focus, pause and the events follow in the frames after.
    ASSERT_NE(AdPresentation::Current(), nullptr);
    EXPECT_FALSE(l.ad->CanShowAd());
    Frames(2);
    EXPECT_FALSE(engine::Application::isFocused());
    EXPECT_TRUE(engine::Application::isPaused());
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->valueMicros, 12000);
    EXPECT_EQ(paid->currencyCode, "USD");
    std::string why;
    // The reward has not been earned yet, so a rewarded ad refuses to be skipped.
    EXPECT_FALSE(AdPresentation::Skip(&why));
    Frames(60 * 5);
    // 2 + 300 frames have run, 302/60 = 5.03 s, which is why the tolerance is 0.05 and not
    // smaller.
    EXPECT_NEAR(AdPresentation::Current()->elapsed, 5.0, 0.05);
    EXPECT_EQ(earned, 0);
    // Brings the total to 604 frames, 10.07 s, just past the end of the video. The reward comes
    // there, before the ad is closed, and exactly once.
    Frames(60 * 5 + 2);
    EXPECT_TRUE(AdPresentation::Current()->completed);
    EXPECT_EQ(earned, 1);
    EXPECT_TRUE(AdPresentation::Close());
    Frames(1);
    EXPECT_EQ(AdPresentation::Current(), nullptr);
    EXPECT_TRUE(engine::Application::isFocused());
    EXPECT_FALSE(engine::Application::isPaused());
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "closed"}));

    std::optional<AdError> again;
    l.ad->OnAdFullScreenContentFailed = [&](const AdError& e) { again = e; };
    // One loaded ad is good for one showing. The second try reports AdReused through the failure
    // callback and never reaches the screen, and a null reward callback is accepted.
    l.ad->Show(nullptr);
    Frames(1);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->code, AdError::AdReused);
}

TEST_F(AdSdkTest, InterstitialControlsAndScriptedAnswers) {
    NoConsentNeeded();
    const std::string unit = "ca-app-pub-3940256099942544/1033173712";
    AdScript script;
    script.fill = AdScript::Fill::NoFill;
    // The script belongs to the format, not to a unit or a single load, so it answers every later
    // interstitial load until another one is set.
    Ads().SetScript(AdFormat::Interstitial, script);
    Loaded<InterstitialAd> none;
    InterstitialAd::Load(unit, {}, none.Callback());
    Frames(1);
    ASSERT_TRUE(none.error);
    EXPECT_EQ(none.error->code, AdError::NoFill);
    EXPECT_EQ(none.error->message, "No fill");

    // Starts from a blank script. Without this the NoFill from above would stay and the next load
    // would fail too.
    script = {};
    // The delay runs in ad time: after 60 frames, 1 s, the load is still pending, and after 122
    // frames, 2.03 s, it has been answered.
    script.loadDelay = 2;
    script.paid = AdValue{777, "JPY", AdValuePrecision::Estimated};
    Ads().SetScript(AdFormat::Interstitial, script);
    Loaded<InterstitialAd> l;
    InterstitialAd::Load(unit, {}, l.Callback());
    Frames(60);
    EXPECT_FALSE(l.done);
    EXPECT_EQ(Ads().Units()[unit].loading, 1);
    Frames(62);
    ASSERT_TRUE(l.ad);
    std::optional<AdValue> paid;
    bool closed = false;
    int clicks = 0;
    l.ad->OnAdPaid = [&](const AdValue& v) { paid = v; };
    l.ad->OnAdFullScreenContentClosed = [&] { closed = true; };
    l.ad->OnAdClicked = [&] { ++clicks; };
    l.ad->Show();
    Frames(60);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->valueMicros, 777);
    EXPECT_EQ(paid->currencyCode, "JPY");
    std::string why;
    EXPECT_FALSE(AdPresentation::Close(&why));  // skip offset 5 s not reached
    EXPECT_NE(why.find("shows in"), std::string::npos) << why;
    EXPECT_TRUE(AdPresentation::Click());
    Frames(1);
    EXPECT_EQ(clicks, 1);
    // The click goes through the game's own address opener and leaves the ad on screen, as the
    // skip further down needs.
    ASSERT_EQ(ui::Application::Opened().size(), 1u);
    // 60 + 1 + 245 frames make 306, or 5.1 s, just past the skip offset.
    Frames(60 * 4 + 5);
    EXPECT_TRUE(AdPresentation::Current()->CanSkip());
    EXPECT_TRUE(AdPresentation::Skip());
    Frames(1);
    EXPECT_TRUE(closed);

    // A video the window cannot decode: a show error, and the game gets focus back.
    Loaded<InterstitialAd> bad;
    // An empty script brings back the default answer without the 2 s delay, so one frame is enough
    // for the load.
    Ads().SetScript(AdFormat::Interstitial, {});
    InterstitialAd::Load(unit, {}, bad.Callback());
    Frames(1);
    std::optional<AdError> failed;
    bad.ad->OnAdFullScreenContentFailed = [&](const AdError& e) { failed = e; };
    bad.ad->Show();
    Frames(1);
    // Plays the part of the window that reports a decoding error. The failure callback comes on
    // the next frame, and focus must be back by then or the game would stay stuck behind an ad
    // nobody sees.
    EXPECT_TRUE(AdPresentation::FailToShow("The video could not be decoded"));
    Frames(1);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, "The video could not be decoded");
    EXPECT_TRUE(engine::Application::isFocused());
}

TEST_F(AdSdkTest, BannersSizesVisibilityAndImpressions) {
    NoConsentNeeded();
    AdSize adaptive = AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(AdSize::FullWidth);
    BannerView banner("ca-app-pub-3940256099942544/6300978111", adaptive, AdPosition::Bottom);
    // Loaded but never shown, so it must not turn up in Banners() next to the first one.
    BannerView rect("ca-app-pub-3940256099942544/6300978111", AdSize::MediumRectangle(), AdPosition::Bottom);
    EXPECT_EQ(banner.GetWidthInPixels(), static_cast<float>(engine::Screen::width()));
    // Sizes are in density-independent units, turned into pixels by dpi / 160: at 320 dpi a height
    // of 50 becomes 100 pixels and a width of 300 becomes 600. The slack of 1 allows for rounding.
    EXPECT_GE(banner.GetHeightInPixels(), 50 * engine::Screen::dpi() / 160 - 1);
    EXPECT_NEAR(rect.GetWidthInPixels(), 300 * engine::Screen::dpi() / 160, 1);
    int loaded = 0, impressions = 0;
    std::optional<AdValue> paid;
    banner.OnBannerAdLoaded = [&] { ++loaded; };
    banner.OnAdImpressionRecorded = [&] { ++impressions; };
    banner.OnAdPaid = [&](const AdValue& v) { paid = v; };
    AdRequest collapsible;
    collapsible.extras["collapsible"] = "bottom";
    banner.LoadAd(collapsible);
    rect.LoadAd({});
    Frames(2);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(AdPresentation::Banners().empty());  // loaded but hidden
    EXPECT_EQ(impressions, 0);
    banner.Show();
    Frames(2);
    ASSERT_EQ(AdPresentation::Banners().size(), 1u);
    BannerOnScreen b = AdPresentation::Banners()[0];
    // A bottom banner sits at y 0, so y counts up from the lower edge of the screen.
    EXPECT_EQ(b.y, 0);
    EXPECT_NE(b.imagePath.find("test_banner_320x50.png"), std::string::npos);
    EXPECT_EQ(impressions, 1);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->valueMicros, 500);
    banner.Hide();
    banner.Show();
    Frames(2);
    EXPECT_EQ(impressions, 1);  // one impression per load
    banner.Destroy();
    EXPECT_TRUE(banner.IsDestroyed());
    // Destroying takes the banner off the screen at once, without waiting for a frame.
    EXPECT_TRUE(AdPresentation::Banners().empty());
}

// ---------------------------------------------------------------- a real server

class FixtureAdServer {
public:
    testing::LocalHttpServer http;
    // Guards pings and errorCodes: the handlers write them on server threads while the test reads
    // them on its own.
    std::mutex mutex;
    std::map<std::string, int> pings;
    std::vector<std::string> errorCodes;

    // The routes are in place before the server starts. The handlers hold a pointer to this
    // object, so it must not be moved, and they ask for the port only when a request comes in,
    // since it is not known before Start.
    FixtureAdServer() {
        http.server.Get(R"(/vast/([\w.]+))", [this](const httplib::Request& req, httplib::Response& res) {
            res.set_content(Fixture(req.matches[1], "127.0.0.1:" + std::to_string(http.Port())), "application/xml");
        });
        // An endless chain: /deep/0 wraps /deep/1, that wraps /deep/2, and so on. No address ever
        // repeats, so loop detection cannot catch it and only the limit on wrapper depth ends the
        // load.
        http.server.Get(R"(/deep/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            int n = std::stoi(req.matches[1]);
            res.set_content("<VAST version=\"4.0\"><Ad><Wrapper><VASTAdTagURI>" + http.Url("/deep/" + std::to_string(n + 1)) +
                                "</VASTAdTagURI></Wrapper></Ad></VAST>",
                            "application/xml");
        });
        // Only fit.mp4 exists, as 4096 filler bytes. That is enough because the headless timeline
        // decodes nothing. Any other name answers 404, which the failure test relies on.
        http.server.Get(R"(/media/(.+))", [](const httplib::Request& req, httplib::Response& res) {
            if (req.matches[1] == "fit.mp4") res.set_content(std::string(4096, 'v'), "video/mp4");
            else res.status = 404;
        });
        http.server.Get(R"(/track/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            ++pings[req.matches[1]];
            // Error pings carry their code as a query parameter, so the codes are kept apart from
            // the counts per event.
            if (req.has_param("code")) errorCodes.push_back(req.get_param_value("code"));
            res.status = 204;
        });
        http.Start();
    }
    // An event that was never pinged reads as 0, because indexing the map adds it.
    int Pings(const std::string& e) {
        std::lock_guard lock(mutex);
        return pings[e];
    }
    std::vector<std::string> Codes() {
        std::lock_guard lock(mutex);
        return errorCodes;
    }
};

TEST_F(AdSdkTest, VastServerEndToEndWithTrackingCounts) {
    net::Reachability::SetOverride(true);
    NoConsentNeeded();
    FixtureAdServer server;
    const std::string unit = "studio/interstitial";
    // The address is stored under the prefix plus the unit name, so it serves this unit alone. The
    // query does not disturb the server's route, which matches on the path.
    settings.SetString(std::string(kAdUnitTemplatePrefix) + unit, server.http.Url("/vast/wrapper.xml?cb=[CACHEBUSTING]"));
    Loaded<InterstitialAd> l;
    InterstitialAd::Load(unit, {}, l.Callback());
    ASSERT_TRUE(FramesUntil([&] { return l.done; }));
    ASSERT_TRUE(l.ad) << l.error->message;
    const ResponseInfo* info = l.ad->GetResponseInfo();
    EXPECT_EQ(info->GetMediationAdapterClassName(), "StudioVastAdapter");
    EXPECT_EQ(info->GetResponseExtras()->at("mediation_group_name"), "Group A");
    std::optional<AdValue> paid;
    l.ad->OnAdPaid = [&](const AdValue& v) { paid = v; };
    l.ad->Show();
    const AdOnScreen* on = AdPresentation::Current();
    ASSERT_NE(on, nullptr);
    // Copied out because the path is still needed after the ad has closed and been released.
    std::string cached = on->mediaPath;
    EXPECT_TRUE(std::filesystem::exists(cached));
    Frames(2);
    EXPECT_TRUE(AdPresentation::Click());
    // Jumps to the end after only two frames. The events passed over on the way, from the first
    // quartile on, must still be sent, once each.
    EXPECT_TRUE(AdPresentation::Finish());
    EXPECT_TRUE(AdPresentation::Close());
    Frames(1);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->valueMicros, 2500);
    EXPECT_EQ(paid->currencyCode, "EUR");
    // Pings go out in the background, so the counts mean nothing until none is in flight.
    ASSERT_TRUE(FramesUntil([&] { return Ads().TrackingInFlight() == 0; }));
    EXPECT_EQ(server.Pings("impression"), 2);  // wrapper and in-line
    EXPECT_EQ(server.Pings("start"), 1);
    EXPECT_EQ(server.Pings("firstQuartile"), 1);
    EXPECT_EQ(server.Pings("midpoint"), 1);
    EXPECT_EQ(server.Pings("thirdQuartile"), 1);
    EXPECT_EQ(server.Pings("complete"), 2);
    EXPECT_EQ(server.Pings("click"), 1);
    EXPECT_EQ(server.Pings("closeLinear"), 1);
    EXPECT_EQ(server.Pings("skip"), 0);
    EXPECT_EQ(Ads().TrackingFailed(), 0);
    EXPECT_EQ(ui::Application::Opened(), (std::vector<std::string>{"https://example.com/landing"}));
    // Releases the last owner of the ad, and with it the response info fetched earlier, which must
    // not be used from here on.
    l.ad.reset();
    EXPECT_FALSE(std::filesystem::exists(cached));  // the cached video goes with its ad
}

TEST_F(AdSdkTest, VastServerFailuresAreLoadErrors) {
    net::Reachability::SetOverride(true);
    NoConsentNeeded();
    FixtureAdServer server;
    struct Case {
        std::string path;
        int code;
        const char* part;
    };
    const std::vector<Case> cases = {
        {"/vast/empty.xml", AdError::NoFill, "No fill"},
        {"/vast/loop.xml", AdError::InvalidResponse, "loop"},
        {"/deep/0", AdError::InvalidResponse, "Too many VAST wrappers"},
        {"/nothing-here", AdError::NetworkError, "HTTP 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // "studio/any" has no address of its own, so the default template is used, and each row
        // only has to replace that one setting.
        settings.SetString(kAdDefaultTemplateKey, server.http.Url(c.path));
        Loaded<RewardedAd> l;
        RewardedAd::Load("studio/any", {}, l.Callback());
        ASSERT_TRUE(FramesUntil([&] { return l.done; }));
        ASSERT_TRUE(l.error);
        EXPECT_EQ(l.error->code, c.code) << l.error->message;
        EXPECT_NE(l.error->message.find(c.part), std::string::npos) << l.error->message;
        EXPECT_NE(l.error->ToJson().find("\"code\":"), std::string::npos);
    }
    // Error pings may still be under way after the load has been answered, so wait for them before
    // reading the codes.
    ASSERT_TRUE(FramesUntil([&] { return Ads().TrackingInFlight() == 0; }));
    // The empty answer's and the loop's Error pings, with their codes.
    auto codes = server.Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), "300"), codes.end());

    // Media that cannot be fetched: in-line ad whose chosen file is missing.
    settings.SetString(kAdDefaultTemplateKey, server.http.Url("/vast/inline.xml"));
    engine::Screen::SetSize(360, 640);  // best fit is now small.mp4, which the server does not have
    Loaded<InterstitialAd> m;
    InterstitialAd::Load("studio/any", {}, m.Callback());
    ASSERT_TRUE(FramesUntil([&] { return m.done; }));
    // The screen size is process-wide, so it is put back before the asserts below, which would
    // leave the test early if they failed.
    engine::Screen::SetSize(1080, 1920);
    ASSERT_TRUE(m.error);
    EXPECT_EQ(m.error->code, AdError::MediaError);

    // The server is still running and the template still set, so only the reported loss of the
    // network can cause this error.
    net::Reachability::SetOverride(false);
    Loaded<InterstitialAd> offline;
    InterstitialAd::Load("studio/any", {}, offline.Callback());
    ASSERT_TRUE(FramesUntil([&] { return offline.done; }));
    EXPECT_EQ(offline.error->message, "No network connection");
}

}  // namespace
}  // namespace plexo::sdk
