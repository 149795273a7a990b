// The ad layer's layout and its taps, without GL or the SDK: the controls go
// to a fake, pictures come from a lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ads/AdOverlay.h"

namespace plexo::app {
namespace {

struct FakeSdk {
    int closes = 0, skips = 0, clicks = 0;
    std::vector<int> bannerClicks;
    std::vector<bool> answers;
    AdControls Controls() {
        AdControls c;
        c.close = [this] { return ++closes, true; };
        c.skip = [this] { return ++skips, true; };
        c.click = [this] { return ++clicks, true; };
        c.clickBanner = [this](int id) { return bannerClicks.push_back(id), true; };
        c.answerConsent = [this](bool yes) { return answers.push_back(yes), true; };
        return c;
    }
};

constexpr int W = 540, H = 960;

sdk::AdOnScreen Video(sdk::AdFormat f, double elapsed) {
    sdk::AdOnScreen ad;
    ad.format = f;
    ad.adUnitId = "unit";
    ad.kind = sdk::AdOnScreen::Kind::Video;
    ad.mediaPath = "/ads/card.mp4";
    ad.mediaWidth = 360;
    ad.mediaHeight = 640;
    ad.label = "Test Ad";
    ad.clickThrough = "https://example.com";
    ad.duration = 10;
    ad.elapsed = elapsed;
    ad.rewarded = f == sdk::AdFormat::Rewarded || f == sdk::AdFormat::RewardedInterstitial;
    if (!ad.rewarded) ad.skipOffset = 5.0;
    ad.completed = elapsed >= ad.duration;
    ad.rewardEarned = ad.rewarded && ad.completed;
    return ad;
}

AdPicture Card(const std::string&) { return {7, 360, 640, true}; }

std::vector<std::string> Names(const AdOverlay& o) {
    std::vector<std::string> out;
    for (const auto& c : o.Controls()) out.push_back(ToString(c.control));
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> Texts(const UiDraw& d) {
    std::vector<std::string> out;
    for (const auto& it : d.items)
        if (it.kind == UiKind::Text) out.push_back(it.text);
    return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

void Tap(AdOverlay& o, const AdControlRect& c) {
    const float x = c.x + c.w / 2, y = c.y + c.h / 2;
    EXPECT_TRUE(o.Consume({AppEventType::PointerDown, x, y}));
    EXPECT_TRUE(o.Consume({AppEventType::PointerUp, x, y}));
}

void TapControl(AdOverlay& o, AdControl control) {
    auto c = o.Find(control);
    ASSERT_TRUE(c) << "no " << ToString(control) << " control";
    Tap(o, *c);
}

// What each state of a full-screen ad shows: the countdown, the controls, and
// the reward's progress, as the timeline moves.
TEST(AdOverlay, AFullScreenAdShowsTheControlsItsTimelineAllows) {
    struct Case {
        sdk::AdFormat format;
        double elapsed;
        std::vector<std::string> controls;
        std::vector<std::string> texts;  // among the labels
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        // Before the skip offset: only the click-through; the countdown and when skip comes.
        {sdk::AdFormat::Interstitial, 2.0, {"learn-more"}, {"Ad", "Test Ad", "8", "Skip in 3", "Learn more"}, {"Skip"}},
        {sdk::AdFormat::Interstitial, 4.2, {"learn-more"}, {"6", "Skip in 1"}, {"Skip"}},
        // After it: skip and close.
        {sdk::AdFormat::Interstitial, 6.0, {"close", "learn-more", "skip"}, {"4", "Skip"}, {"Skip in 1"}},
        // At its end: close only (nothing left to skip), no countdown.
        {sdk::AdFormat::Interstitial, 10.0, {"close", "learn-more"}, {"Ad"}, {"Skip", "0"}},
        // Rewarded: the close control is always there (it asks first), never skip.
        {sdk::AdFormat::Rewarded, 3.0, {"close", "learn-more"}, {"7", "Reward in 7 s"}, {"Skip", "Reward earned"}},
        {sdk::AdFormat::RewardedInterstitial, 9.5, {"close", "learn-more"}, {"1", "Reward in 1 s"}, {}},
        {sdk::AdFormat::Rewarded, 10.0, {"close", "learn-more"}, {"Reward earned"}, {"Reward in 0 s"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(sdk::ToString(c.format)) + " at " + std::to_string(c.elapsed));
        FakeSdk fake;
        AdOverlay o(fake.Controls());
        const sdk::AdOnScreen ad = Video(c.format, c.elapsed);
        UiDraw d;
        o.Build({&ad, {}, nullptr}, W, H, Card, &d);
        EXPECT_TRUE(o.Modal());
        EXPECT_EQ(Names(o), c.controls);
        const auto texts = Texts(d);
        for (const auto& t : c.texts) EXPECT_TRUE(Has(texts, t)) << "missing label " << t;
        for (const auto& t : c.absent) EXPECT_FALSE(Has(texts, t)) << "unexpected label " << t;
        // The picture covers the screen, drawn with the decoder's texture, top row first.
        auto img = std::find_if(d.items.begin(), d.items.end(), [](const UiItem& i) { return i.kind == UiKind::Image; });
        ASSERT_NE(img, d.items.end());
        EXPECT_EQ(img->texture, 7u);
        EXPECT_FLOAT_EQ(img->w, 540);
        EXPECT_FLOAT_EQ(img->h, 960);
        EXPECT_EQ(d.canvasW, float(W));
    }
}

TEST(AdOverlay, AStillThatCanBeClosedAtOnceShowsOnlyItsCloseControl) {
    FakeSdk fake;
    AdOverlay o(fake.Controls());
    sdk::AdOnScreen ad = Video(sdk::AdFormat::AppOpen, 0.5);
    ad.kind = sdk::AdOnScreen::Kind::Image;
    ad.duration = 5;
    ad.skipOffset = 0.0;
    ad.clickThrough.clear();
    UiDraw d;
    o.Build({&ad, {}, nullptr}, W, H, Card, &d);
    EXPECT_EQ(Names(o), std::vector<std::string>{"close"});
    TapControl(o, AdControl::Close);
    EXPECT_EQ(fake.closes, 1);
}

// Closing a rewarded ad early asks first; only "Close anyway" closes it, and
// back goes through the same question.
TEST(AdOverlay, ClosingARewardedAdBeforeItsEndAsksFirst) {
    FakeSdk fake;
    AdOverlay o(fake.Controls());
    sdk::AdOnScreen ad = Video(sdk::AdFormat::Rewarded, 3);
    UiDraw d;
    o.Build({&ad, {}, nullptr}, W, H, Card, &d);
    TapControl(o, AdControl::Close);
    EXPECT_EQ(fake.closes, 0);
    EXPECT_TRUE(o.ConfirmShown());
    o.Build({&ad, {}, nullptr}, W, H, Card, &d);
    // While it asks, only its answers can be tapped.
    EXPECT_EQ(Names(o), (std::vector<std::string>{"close-anyway", "keep-watching"}));
    EXPECT_TRUE(Has(Texts(d), "Close the ad?"));
    TapControl(o, AdControl::KeepWatching);
    EXPECT_FALSE(o.ConfirmShown());
    EXPECT_EQ(fake.closes, 0);

    o.Build({&ad, {}, nullptr}, W, H, Card, &d);
    EXPECT_TRUE(o.Consume({AppEventType::Back}));
    EXPECT_TRUE(o.ConfirmShown());
    o.Build({&ad, {}, nullptr}, W, H, Card, &d);
    TapControl(o, AdControl::CloseAnyway);
    EXPECT_EQ(fake.closes, 1);
    EXPECT_FALSE(o.ConfirmShown());

    // The reward earned while the question is up: no question any more, the close just closes.
    o.Build({&ad, {}, nullptr}, W, H, Card, &d);
    TapControl(o, AdControl::Close);
    ASSERT_TRUE(o.ConfirmShown());
    ad = Video(sdk::AdFormat::Rewarded, 10);
    o.Build({&ad, {}, nullptr}, W, H, Card, &d);
    EXPECT_FALSE(o.ConfirmShown());
    TapControl(o, AdControl::Close);
    EXPECT_EQ(fake.closes, 2);

    // A new ad starts without the last one's question.
    ad = Video(sdk::AdFormat::Rewarded, 2);
    o.Build({&ad, {}, nullptr}, W, H, Card, &d);
    TapControl(o, AdControl::Close);
    ASSERT_TRUE(o.ConfirmShown());
    ad.adUnitId = "another";
    o.Build({&ad, {}, nullptr}, W, H, Card, &d);
    EXPECT_FALSE(o.ConfirmShown());
}

TEST(AdOverlay, TapsActWhereTheFingerLiftsOnTheControlItWentDownOn) {
    FakeSdk fake;
    AdOverlay o(fake.Controls());
    const sdk::AdOnScreen ad = Video(sdk::AdFormat::Interstitial, 6);
    UiDraw d;
    o.Build({&ad, {}, nullptr}, W, H, Card, &d);
    const AdControlRect skip = *o.Find(AdControl::Skip), learn = *o.Find(AdControl::LearnMore);
    // Down on skip, slid off and lifted over learn-more: nothing.
    EXPECT_TRUE(o.Consume({AppEventType::PointerDown, skip.x + 2, skip.y + 2}));
    EXPECT_TRUE(o.Consume({AppEventType::PointerMove, learn.x + 2, learn.y + 2}));
    EXPECT_TRUE(o.Consume({AppEventType::PointerUp, learn.x + 2, learn.y + 2}));
    EXPECT_EQ(fake.skips + fake.clicks, 0);
    Tap(o, learn);
    EXPECT_EQ(fake.clicks, 1);
    Tap(o, skip);
    EXPECT_EQ(fake.skips, 1);
    // The close ring's hit area is larger than the ring.
    const AdControlRect close = *o.Find(AdControl::Close);
    EXPECT_GT(close.w, 48.0f);
}

// While a full-screen ad is up the game hears nothing of the player; focus and
// pause are the SDK's to give. A press the game saw begin still ends there.
TEST(AdOverlay, AFullScreenAdTakesTheInputAndTheFocusEvents) {
    FakeSdk fake;
    AdOverlay o(fake.Controls());
    UiDraw d;
    o.Build({}, W, H, Card, &d);
    EXPECT_FALSE(o.Modal());
    EXPECT_FALSE(o.Consume({AppEventType::PointerDown, 270, 480}));  // the game's press

    const sdk::AdOnScreen ad = Video(sdk::AdFormat::Interstitial, 1);
    o.Build({&ad, {}, nullptr}, W, H, Card, &d);
    EXPECT_FALSE(o.Consume({AppEventType::PointerMove, 280, 480}));
    EXPECT_FALSE(o.Consume({AppEventType::PointerUp, 280, 480}));

    struct Case {
        AppEventType type;
        bool consumed;
    };
    const Case cases[] = {
        {AppEventType::PointerDown, true}, {AppEventType::PointerMove, true}, {AppEventType::PointerUp, true},
        {AppEventType::Text, true},        {AppEventType::Backspace, true},   {AppEventType::Submit, true},
        {AppEventType::Back, true},        {AppEventType::FocusLost, true},   {AppEventType::FocusGained, true},
        {AppEventType::Paused, true},      {AppEventType::Resumed, true},     {AppEventType::Resized, false},
        {AppEventType::Quit, false},
    };
    for (const Case& c : cases) EXPECT_EQ(o.Consume({c.type, 270, 480}), c.consumed) << int(c.type);
    // Back before the close control shows does nothing else.
    EXPECT_EQ(fake.closes, 0);
    EXPECT_EQ(fake.skips, 0);
}

TEST(AdOverlay, BannersSitAtTheirRectanglesAndTakeOnlyTheirOwnTaps) {
    FakeSdk fake;
    AdOverlay o(fake.Controls());
    sdk::BannerOnScreen standard;
    standard.id = 1;
    standard.kind = sdk::AdSize::Kind::AnchoredAdaptive;
    standard.x = 0, standard.y = 0, standard.width = 540, standard.height = 84;
    standard.imagePath = "/ads/banner.png";
    standard.clickable = true;
    sdk::BannerOnScreen rect = standard;
    rect.id = 2;
    rect.kind = sdk::AdSize::Kind::MediumRectangle;
    rect.x = 73, rect.width = 394, rect.height = 328;
    rect.imagePath = "/ads/mrec.png";
    rect.clickable = false;
    AdScene scene;
    scene.banners = {standard, rect};
    scene.bottomBarTop = 184;  // the bottom bar stands above the standard banner
    UiDraw d;
    o.Build(scene, W, H, [](const std::string& p) { return AdPicture{p == "/ads/banner.png" ? 3u : 4u, 320, 50, true}; },
            &d);
    EXPECT_FALSE(o.Modal());
    // Window pixels from the top: the standard banner on the bottom edge, the
    // rectangle standing on the bottom bar.
    auto b = o.Find(AdControl::Banner, 1);
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->y, 960 - 84);
    EXPECT_FLOAT_EQ(b->h, 84);
    EXPECT_FALSE(o.Find(AdControl::Banner, 2));  // no click-through: nothing to tap
    const std::string notes = o.DescribeJson();
    EXPECT_NE(notes.find("[73.0,448.0,394.0,328.0,2,1"), std::string::npos) << notes;
    // A 320x50 picture keeps its shape in the adaptive slot, centred in it.
    EXPECT_NE(notes.find("[0.0,876.0,540.0,84.0,1,1,1.2,876.0,537.6,84.0]"), std::string::npos) << notes;

    // A press on the banner is the banner's, all the way to its release; elsewhere the game's.
    Tap(o, *b);
    EXPECT_EQ(fake.bannerClicks, std::vector<int>{1});
    EXPECT_FALSE(o.Consume({AppEventType::PointerDown, 270, 300}));
    EXPECT_FALSE(o.Consume({AppEventType::PointerUp, 270, 300}));
    EXPECT_FALSE(o.Consume({AppEventType::Back}));
    EXPECT_FALSE(o.Consume({AppEventType::FocusLost}));

    // A full-screen ad covers them: not drawn, not tappable.
    const sdk::AdOnScreen ad = Video(sdk::AdFormat::Interstitial, 1);
    scene.ad = &ad;
    o.Build(scene, W, H, Card, &d);
    EXPECT_FALSE(o.Find(AdControl::Banner, 1));
    EXPECT_NE(o.DescribeJson().find("\"banners\":[]"), std::string::npos);
}

TEST(AdOverlay, TheConsentDialogWantsAnAnswer) {
    FakeSdk fake;
    AdOverlay o(fake.Controls());
    const sdk::ConsentFormOnScreen form;
    AdScene scene;
    scene.consent = &form;
    UiDraw d;
    o.Build(scene, W, H, Card, &d);
    EXPECT_TRUE(o.Modal());
    EXPECT_EQ(Names(o), (std::vector<std::string>{"consent", "refuse"}));
    const auto texts = Texts(d);
    for (const auto& t : {form.title, form.message, form.acceptLabel, form.refuseLabel}) EXPECT_TRUE(Has(texts, t)) << t;
    // Both answers are as easy to give: the same size.
    const auto yes = *o.Find(AdControl::Consent), no = *o.Find(AdControl::Refuse);
    EXPECT_EQ(yes.w, no.w);
    EXPECT_EQ(yes.h, no.h);
    // Back and taps beside the answers do nothing; the game keeps its focus events.
    EXPECT_TRUE(o.Consume({AppEventType::Back}));
    EXPECT_TRUE(o.Consume({AppEventType::PointerDown, 5, 5}));
    EXPECT_TRUE(o.Consume({AppEventType::PointerUp, 5, 5}));
    EXPECT_FALSE(o.Consume({AppEventType::FocusLost}));
    EXPECT_TRUE(fake.answers.empty());
    Tap(o, no);
    Tap(o, yes);
    EXPECT_EQ(fake.answers, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace plexo::app
