// plexo-sim commands and the state field of the ad SDK: how each format
// answers (fill, no fill, an error, a load delay, the paid value), a small test
// client that loads and shows ads and banners, the controls of the ad on
// screen, and the consent form.
#include <chrono>
#include <deque>
#include <thread>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Boot.h"
#include "platform/sdk/AdPresentation.h"
#include "platform/sdk/AdService.h"
#include "platform/sdk/Consent.h"
#include "platform/sdk/MobileAds.h"
#include "platform/sdk/Sdk.h"
#include "platform/storage/Settings.h"
#include "services/ServiceSettings.h"
#include "sim/SimApi.h"
#include "sim/SimState.h"

namespace {

using namespace plexo;
using namespace plexo::sim;
using Json = nlohmann::json;
using sdk::AdFormat;

// What the script chose; it outlives restarts, as the ad server would.
struct Choices {
    // Holds an entry only for formats a command has named. Apply passes on just these, so the
    // other formats keep whatever the SDK starts with.
    std::map<AdFormat, sdk::AdScript> scripts;
    bool closeAtEnd = true;
};
// Handlers change this copy first and then call Apply. The boot hook leaves it alone and applies
// it again, which is how a choice carries over to the next run.
Choices& Chosen() {
    static Choices c;
    return c;
}

// The test client of this run: the ads it holds and what it heard.
struct Client {
    // At most one ad per format: a second successful load of a format takes the place of the
    // first.
    std::map<AdFormat, std::shared_ptr<sdk::FullScreenAd>> ads;
    // Keyed by the kind word of adsdk-banner: banner, rectangle or collapsible.
    std::map<std::string, std::unique_ptr<sdk::BannerView>> banners;
    // Oldest first and cut to the last 100 by Heard, so a script with many events should expect
    // recent lines and not count on positions from the start.
    std::deque<std::string> events;
    // Rewards earned since the last boot. Unlike the events, this count loses nothing to the limit
    // of 100.
    int rewards = 0;
    // Every line the client logs goes through here, which keeps the limit: the 101st event pushes
    // out the first.
    void Heard(std::string e) {
        events.push_back(std::move(e));
        while (events.size() > 100) events.pop_front();
    }
};
// Callbacks reach the client through this function and hold no pointer into its maps, so clearing
// or replacing an ad or a view leaves them nothing stale to use.
Client& TheClient() {
    static Client c;
    return c;
}

// Sends all stored choices each time, not just the changed one, so it can be repeated freely and
// serves both the commands and the boot hook.
void Apply() {
    auto& ads = sdk::Sdk::Ads();
    for (const auto& [f, s] : Chosen().scripts) ads.SetScript(f, s);
    ads.closeAtEnd = Chosen().closeAtEnd;
}

// Gives each boot an empty client but the same ad server behaviour. The ads and views go first and
// the events after them, so anything logged while they are torn down is cleared too. Apply comes
// last and puts the script's choices into the SDK.
const engine::BootHooks::Registration boot(
    "ad sdk (sim)",
    [](const engine::BootOptions&) {
        TheClient().ads.clear();
        TheClient().banners.clear();
        TheClient().events.clear();
        TheClient().rewards = 0;
        Apply();
    },
    1100);

// Empty when the token is missing, so handlers can test for a missing format and an unusable one
// in a single check.
std::optional<AdFormat> FormatArg(const SimArgs& a, std::size_t i) {
    if (a.size() <= i) return std::nullopt;
    return sdk::AdFormatFromString(a[i]);
}

// The words from token i on, as one text (quotes already taken off).
std::string Words(const SimArgs& a, std::size_t i) {
    // Tokens are joined with one space each, so wider gaps between unquoted words shrink to one.
    // For `adsdk-fill banner error No network`, starting at token 3 gives "No network". Starting
    // past the last token gives an empty text.
    std::string out;
    for (; i < a.size(); ++i) out += (out.empty() ? "" : " ") + a[i];
    return out;
}

const char* kFormats = "interstitial|rewarded|rewarded_interstitial|app_open|banner";

// The unit used when a script names none. Collapsible banners have their own default in
// adsdk-banner, since they share the Banner format with the plain ones.
std::string SampleUnit(AdFormat f) {
    switch (f) {
        case AdFormat::Banner: return "ca-app-pub-3940256099942544/6300978111";
        case AdFormat::Interstitial: return "ca-app-pub-3940256099942544/1033173712";
        case AdFormat::Rewarded: return "ca-app-pub-3940256099942544/5224354917";
        case AdFormat::RewardedInterstitial: return "ca-app-pub-3940256099942544/5354046379";
        case AdFormat::AppOpen: return "ca-app-pub-3940256099942544/3419835294";
    }
    // Reached only by a value outside the listed formats; the function still has to return
    // something then.
    return {};
}

const SimRegistration fillCmd(
    "adsdk-fill",
    [](const SimArgs& a) {
        auto f = FormatArg(a, 1);
        if (!f || a.size() < 3) return SimResult::Fail(std::string("usage: adsdk-fill ") + kFormats + " fill|no-fill|error [MESSAGE]");
        // A reference into the stored choices, so the change outlives a restart. Only the fill
        // part is touched: a delay or paid value set earlier for this format stays in force.
        auto& s = Chosen().scripts[*f];
        if (a[2] == "fill") s.fill = sdk::AdScript::Fill::Normal;
        else if (a[2] == "no-fill") s.fill = sdk::AdScript::Fill::NoFill;
        else if (a[2] == "error") {
            s.fill = sdk::AdScript::Fill::Error;
            // The message may be several unquoted words. Without one, the load fails with
            // "Internal error".
            s.errorMessage = a.size() > 3 ? Words(a, 3) : "Internal error";
        } else return SimResult::Fail("adsdk-fill wants fill, no-fill or error");
        Apply();
        return SimResult::Ok(a[1] + " loads answer " + a[2]);
    },
    "adsdk-fill FORMAT fill|no-fill|error [MESSAGE]  how loads of FORMAT answer from now on");

const SimRegistration delayCmd(
    "adsdk-delay",
    [](const SimArgs& a) {
        auto f = FormatArg(a, 1);
        auto s = a.Number(2);
        if (!f || !s || *s < 0) return SimResult::Fail("usage: adsdk-delay FORMAT SECONDS");
        // Measured in game time, so only frames use it up: a delay of 2 lasts 120 frames at 60
        // frames a second. Zero is accepted and removes the wait.
        Chosen().scripts[*f].loadDelay = *s;
        Apply();
        return SimResult::Ok(a[1] + " loads wait " + a[2] + " s of game time");
    },
    "adsdk-delay FORMAT SECONDS  loads of FORMAT start after SECONDS of game time");

// Overrides what an impression of the format reports as its worth. The amount is in millionths of
// the currency, so `adsdk-paid interstitial 2500 USD` stands for 0.0025 USD.
const SimRegistration paidCmd(
    "adsdk-paid",
    [](const SimArgs& a) {
        auto f = FormatArg(a, 1);
        if (!f || a.size() < 3) return SimResult::Fail("usage: adsdk-paid FORMAT MICROS CURRENCY [PRECISION] | FORMAT source");
        auto& s = Chosen().scripts[*f];
        if (a[2] == "source") {
            // Drops the script's value and leaves the paid value to the ad's source again; the
            // format's fill and delay are kept.
            s.paid.reset();
        } else {
            auto micros = a.Integer(2);
            if (!micros || *micros < 0 || a.size() < 4) return SimResult::Fail("usage: adsdk-paid FORMAT MICROS CURRENCY [PRECISION]");
            // Precise unless a fifth token says otherwise. Only the amount is checked here; the
            // currency is taken as written.
            sdk::AdValue v{*micros, a[3], sdk::AdValuePrecision::Precise};
            if (a.size() > 4) {
                bool found = false;
                // Finds the precision by comparing the token with the printed name of the values 0
                // to 3. The comma joins both assignments under the one if, so they happen
                // together. A further enum value would need a higher bound here.
                for (int p = 0; p <= 3; ++p)
                    if (a[4] == sdk::ToString(static_cast<sdk::AdValuePrecision>(p)))
                        v.precision = static_cast<sdk::AdValuePrecision>(p), found = true;
                // Returns before s.paid is assigned, so a mistyped precision leaves the earlier
                // paid value in place.
                if (!found) return SimResult::Fail("precision is Unknown, Estimated, PublisherProvided or Precise");
            }
            s.paid = v;
        }
        Apply();
        return SimResult::Ok(a[1] + " pays " + a.Rest(2));
    },
    "adsdk-paid FORMAT MICROS CURRENCY [PRECISION] | FORMAT source  the paid value of FORMAT's impressions");

const SimRegistration autoCloseCmd(
    "adsdk-auto-close",
    [](const SimArgs& a) {
        if (a.size() != 2 || (a[1] != "on" && a[1] != "off")) return SimResult::Fail("usage: adsdk-auto-close on|off");
        // With off, an ad that has reached its end stays on screen until adsdk-close, which lets a
        // script look at the state in between.
        Chosen().closeAtEnd = a[1] == "on";
        Apply();
        return SimResult::Ok(std::string("ads ") + (Chosen().closeAtEnd ? "close at their end" : "wait for adsdk-close"));
    },
    "adsdk-auto-close on|off  whether an ad closes by itself at its end (default on)");

const SimRegistration unitCmd(
    "adsdk-unit",
    [](const SimArgs& a) {
        if (a.size() != 3) return SimResult::Fail("usage: adsdk-unit UNIT|default URL|none");
        // Kept in the stored settings and not in Choices, so no Apply is needed here and the boot
        // hook has no part in it.
        auto& st = ServiceSettings::Get();
        // The word "default" selects the shared template key; any other word is added to the unit
        // prefix to form a key of its own.
        std::string key = a[1] == "default" ? std::string(sdk::kAdDefaultTemplateKey)
                                            : std::string(sdk::kAdUnitTemplatePrefix) + a[1];
        // "none" removes the key and does not store an empty text, so the unit counts as having no
        // template at all.
        if (a[2] == "none") st.DeleteKey(key);
        else st.SetString(key, a[2]);
        st.Flush();
        return SimResult::Ok("unit " + a[1] + (a[2] == "none" ? " from the test network" : " from " + a[2]));
    },
    "adsdk-unit UNIT|default URL|none  the VAST request template of a unit (stored settings)");

const SimRegistration initCmd(
    "adsdk-init",
    [](const SimArgs&) {
        // The callback may run after this handler has returned, so it captures nothing and looks
        // the client up when it fires.
        sdk::MobileAds::Initialize([](const sdk::InitializationStatus& s) {
            TheClient().Heard("initialized: " + std::to_string(s.adapterStatusMap.size()) + " adapters");
        });
        Sim::RunFrames(1);
        return SimResult::Ok("SDK started");
    },
    "adsdk-init  start the ad SDK (as the adapter does); runs one frame");

// Has to run before the ad is shown, or its early events go unheard. Each handler holds its own
// copy of the format name because it outlives this call.
void Wire(AdFormat f, sdk::FullScreenAd& ad) {
    std::string n = sdk::ToString(f);
    ad.OnAdPaid = [n](const sdk::AdValue& v) {
        // For a value of 2500 USD the logged line reads "paid 2500 USD" after the format name,
        // followed by the name of the precision.
        TheClient().Heard(n + ": paid " + std::to_string(v.valueMicros) + " " + v.currencyCode + " " + sdk::ToString(v.precision));
    };
    ad.OnAdImpressionRecorded = [n] { TheClient().Heard(n + ": impression"); };
    ad.OnAdClicked = [n] { TheClient().Heard(n + ": clicked"); };
    ad.OnAdFullScreenContentOpened = [n] { TheClient().Heard(n + ": opened"); };
    ad.OnAdFullScreenContentClosed = [n] { TheClient().Heard(n + ": closed"); };
    ad.OnAdFullScreenContentFailed = [n](const sdk::AdError& e) { TheClient().Heard(n + ": failed to show: " + e.message); };
}

// Each ad class has its own static Load that hands back its own pointer type, hence the template.
// The results meet again in one map of FullScreenAd, from which adsdk-show later recovers the
// class.
template <class Ad>
void LoadAs(AdFormat f, const std::string& unit) {
    Ad::Load(unit, {}, [f](std::shared_ptr<Ad> ad, std::optional<sdk::AdError> e) {
        std::string n = sdk::ToString(f);
        // A missing ad is what marks a failed load; the error is optional, so "?" stands in when
        // there is none. An ad of this format loaded earlier stays in the client's hands.
        if (!ad) {
            TheClient().Heard(n + ": failed to load: " + (e ? e->message : std::string("?")));
            return;
        }
        // Wired before it is stored, so any ad a script can show already has its handlers.
        Wire(f, *ad);
        TheClient().ads[f] = ad;
        TheClient().Heard(n + ": loaded");
    });
}

const SimRegistration loadCmd(
    "adsdk-load",
    [](const SimArgs& a) {
        auto f = FormatArg(a, 1);
        // Banners are refused here because they are views with a life of their own, handled by
        // adsdk-banner.
        if (!f || *f == AdFormat::Banner || a.size() > 3)
            return SimResult::Fail("usage: adsdk-load interstitial|rewarded|rewarded_interstitial|app_open [UNIT]");
        std::string unit = a.size() == 3 ? a[2] : SampleUnit(*f);
        switch (*f) {
            case AdFormat::Interstitial: LoadAs<sdk::InterstitialAd>(*f, unit); break;
            case AdFormat::Rewarded: LoadAs<sdk::RewardedAd>(*f, unit); break;
            case AdFormat::RewardedInterstitial: LoadAs<sdk::RewardedInterstitialAd>(*f, unit); break;
            case AdFormat::AppOpen: LoadAs<sdk::AppOpenAd>(*f, unit); break;
            // Ruled out by the check above; the case is there so that the switch names every
            // format.
            case AdFormat::Banner: break;
        }
        // One frame gets the load going but may not be enough to finish it. A script that needs
        // the ad should run adsdk-await before adsdk-show.
        Sim::RunFrames(1);
        return SimResult::Ok("loading " + a[1] + " from " + unit);
    },
    "adsdk-load FORMAT [UNIT]  the test client loads an ad (default: the format's sample unit); runs one frame");

const SimRegistration awaitCmd(
    "adsdk-await",
    [](const SimArgs& a) {
        // Without an argument the limit is 10 seconds. Text that is not a number becomes -1, which
        // the next check refuses.
        double limit = a.size() > 1 ? a.Number(1).value_or(-1) : 10.0;
        // Written as a negated comparison so that a NaN is refused along with zero and negative
        // limits.
        if (!(limit > 0)) return SimResult::Fail("usage: adsdk-await [SECONDS]");
        // A VAST server answers in real time, which a script's frames do not take.
        auto busy = [] {
            auto& ads = sdk::Sdk::Ads();
            // Three kinds of work count as busy: a unit with loads under way, a banner that is
            // loading, and a tracking request in flight. The first one found settles it.
            for (const auto& [unit, u] : ads.Units())
                if (u.loading > 0) return true;
            for (const auto& b : ads.BannerStates())
                if (b.loading) return true;
            return ads.TrackingInFlight() > 0;
        };
        // Uses the steady clock, so neither game time nor a change of the system clock moves the
        // deadline.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
        // Each pass advances game time by a sixtieth of a second but sleeps only about a
        // millisecond of real time. A load delay of 5 game seconds is therefore over after 300
        // passes, well before 5 real seconds if frames are quick, while a server still gets real
        // time to answer.
        while (busy() && std::chrono::steady_clock::now() < end) {
            Sim::RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asks again because the loop can end for either reason; work that finished just as the
        // time ran out still counts as success.
        if (busy()) return SimResult::Fail("ad loads or tracking still running after " + a.Rest(1) + " s");
        // Gives callbacks that wait for the next frame a chance to reach the client before the
        // script's next line.
        Sim::RunFrames(1);
        return SimResult::Ok("no ad load or tracking request in flight");
    },
    "adsdk-await [SECONDS]  run frames until no ad load or tracking request is in flight (at most SECONDS of real "
    "time, default 10); a load delay counts as loading");

const SimRegistration showCmd(
    "adsdk-show",
    [](const SimArgs& a) {
        auto f = FormatArg(a, 1);
        if (!f || a.size() != 2) return SimResult::Fail("usage: adsdk-show FORMAT");
        // The ad stays in the map after being shown, so a second adsdk-show goes to the same
        // object. If the SDK turns that down, it is heard through the ad's own events, not as a
        // failed command.
        auto it = TheClient().ads.find(*f);
        if (it == TheClient().ads.end()) return SimResult::Fail("the client holds no " + a[1] + " ad");
        // Shared by the two rewarded formats. It copies the format word because the reward may
        // come many frames after this line's arguments are gone.
        auto reward = [n = a[1]](const sdk::AdReward&) {
            ++TheClient().rewards;
            TheClient().Heard(n + ": reward earned");
        };
        // The map holds base pointers and Show differs between the classes: the rewarded ones take
        // the reward callback, the others take nothing. The casts find out which one this is.
        if (auto* i = dynamic_cast<sdk::InterstitialAd*>(it->second.get())) i->Show();
        else if (auto* o = dynamic_cast<sdk::AppOpenAd*>(it->second.get())) o->Show();
        else if (auto* r = dynamic_cast<sdk::RewardedAd*>(it->second.get())) r->Show(reward);
        else if (auto* ri = dynamic_cast<sdk::RewardedInterstitialAd*>(it->second.get())) ri->Show(reward);
        Sim::RunFrames(1);
        return SimResult::Ok("showing " + a[1]);
    },
    "adsdk-show FORMAT  the test client shows the ad it holds; runs one frame");

// Shared body of the commands that act on the ad on screen. The control returns false and fills in
// the reason when it cannot act; the line then fails and no frame runs. On success one frame lets
// the game react. The same word serves as reply and as error prefix, as in "closed: " and the
// reason.
SimResult Control(bool (*control)(std::string*), const char* what) {
    std::string why;
    if (!control(&why)) return SimResult::Fail(std::string(what) + ": " + why);
    Sim::RunFrames(1);
    return SimResult::Ok(what);
}

// This command and the next three go to the ad on screen through AdPresentation and never look at
// the test client, so they work just as well on an ad that the game's adapter has shown.
const SimRegistration closeCmd("adsdk-close", [](const SimArgs&) { return Control(&sdk::AdPresentation::Close, "closed"); },
                               "adsdk-close  the player closes the ad on screen (a rewarded one before its end forfeits the reward)");
const SimRegistration skipCmd("adsdk-skip", [](const SimArgs&) { return Control(&sdk::AdPresentation::Skip, "skipped"); },
                              "adsdk-skip  the player skips the ad on screen (after its skip offset)");
const SimRegistration clickCmd("adsdk-click", [](const SimArgs&) { return Control(&sdk::AdPresentation::Click, "clicked"); },
                               "adsdk-click  the player taps the ad on screen (its click-through opens)");
const SimRegistration finishCmd("adsdk-finish",
                                [](const SimArgs&) { return Control(&sdk::AdPresentation::Finish, "played to its end"); },
                                "adsdk-finish  the ad on screen plays to its end at once");
const SimRegistration failShowCmd(
    "adsdk-fail-show",
    [](const SimArgs& a) {
        std::string why;
        // Takes a message as well as the reason pointer, so it does not fit Control and repeats
        // its steps: fail with the reason, or run one frame. The message is what the ad's failure
        // callback can report.
        if (!sdk::AdPresentation::FailToShow(a.size() > 1 ? Words(a, 1) : "The video could not be decoded", &why))
            return SimResult::Fail("adsdk-fail-show: " + why);
        Sim::RunFrames(1);
        return SimResult::Ok("the ad failed to show");
    },
    "adsdk-fail-show [MESSAGE]  the screen cannot present the ad on screen (e.g. a video that does not decode)");

const SimRegistration bannerCmd(
    "adsdk-banner",
    [](const SimArgs& a) {
        if (a.size() < 3) return SimResult::Fail("usage: adsdk-banner banner|rectangle|collapsible create|load|show|hide|destroy|click [UNIT]");
        const std::string& kind = a[1];
        // Checked before the map is touched, so only these three words become keys.
        if (kind != "banner" && kind != "rectangle" && kind != "collapsible") return SimResult::Fail("unknown banner kind " + kind);
        auto& views = TheClient().banners;
        const std::string& op = a[2];
        if (op == "create") {
            // A unit given by the script wins; otherwise the collapsible kind has its own sample,
            // and the banner and rectangle kinds share the plain banner one.
            std::string unit = a.size() > 3 ? a[3]
                               : kind == "collapsible" ? "ca-app-pub-3940256099942544/2014213617"
                                                       : SampleUnit(AdFormat::Banner);
            // Only the rectangle has a fixed size. The other two adapt to the full width in the
            // current orientation.
            sdk::AdSize size = kind == "rectangle"
                                   ? sdk::AdSize::MediumRectangle()
                                   : sdk::AdSize::GetCurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(sdk::AdSize::FullWidth);
            // Creating a kind that already exists replaces it. The new view is built before the
            // old one is destroyed, so for a moment both are alive.
            views[kind] = std::make_unique<sdk::BannerView>(unit, size, sdk::AdPosition::Bottom);
            sdk::BannerView& v = *views[kind];
            // The captures copy kind, which is itself a reference into this line's arguments and
            // would dangle once the line is done. The handlers are set before any load, so the
            // first answer is heard.
            v.OnBannerAdLoaded = [kind] { TheClient().Heard(kind + ": loaded"); };
            v.OnBannerAdLoadFailed = [kind](const sdk::AdError& e) { TheClient().Heard(kind + ": failed to load: " + e.message); };
            v.OnAdPaid = [kind](const sdk::AdValue& p) {
                TheClient().Heard(kind + ": paid " + std::to_string(p.valueMicros) + " " + p.currencyCode);
            };
            v.OnAdImpressionRecorded = [kind] { TheClient().Heard(kind + ": impression"); };
            v.OnAdClicked = [kind] { TheClient().Heard(kind + ": clicked"); };
            // Returns without running a frame and without loading; the view stays empty until a
            // load line.
            return SimResult::Ok(kind + " view created");
        }
        auto it = views.find(kind);
        if (it == views.end()) return SimResult::Fail("no " + kind + " view; create it first");
        // Refers to the view inside the map. After the destroy branch erases it the reference is
        // dead, so code following the branches must not use v.
        sdk::BannerView& v = *it->second;
        if (op == "load") {
            sdk::AdRequest r;
            // Collapsible is asked for by this extra on the request, not by the view, so it has to
            // go with each load.
            if (kind == "collapsible") r.extras["collapsible"] = "bottom";
            v.LoadAd(r);
        } else if (op == "show") v.Show();
        else if (op == "hide") v.Hide();
        else if (op == "destroy") views.erase(it);
        else if (op == "click") {
            std::string why;
            // A refused click returns here, before the frame at the end is run.
            if (!sdk::AdPresentation::ClickBanner(v.Id(), &why)) return SimResult::Fail("adsdk-banner click: " + why);
        } else return SimResult::Fail("unknown banner operation " + op);
        Sim::RunFrames(1);
        return SimResult::Ok(kind + " " + op);
    },
    "adsdk-banner KIND create|load|show|hide|destroy|click [UNIT]  a banner view of the test client (KIND: banner, "
    "rectangle or collapsible); runs one frame");

const SimRegistration consentRequiredCmd(
    "consent-required",
    [](const SimArgs& a) {
        if (a.size() != 2 || (a[1] != "on" && a[1] != "off")) return SimResult::Fail("usage: consent-required on|off");
        auto& st = ServiceSettings::Get();
        // Stored as 1 or 0 and flushed at once, so the setting is on record before a restart. The
        // player's answer is kept under another key and is not changed here.
        st.SetInt(sdk::kConsentRequiredKey, a[1] == "on" ? 1 : 0);
        st.Flush();
        return SimResult::Ok(std::string("consent ") + (a[1] == "on" ? "required" : "not required"));
    },
    "consent-required on|off  whether ads need the player's answer to the consent form (stored setting; default on)");

const SimRegistration consentCmd(
    "consent",
    [](const SimArgs& a) {
        if (a.size() < 2) return SimResult::Fail("usage: consent update [under-age]|form|privacy|reset");
        if (a[1] == "update") {
            // Only the exact word under-age sets the flag; any other third token counts as not
            // under age.
            sdk::ConsentInformation::Update({a.size() > 2 && a[2] == "under-age"}, [](std::optional<sdk::FormError> e) {
                TheClient().Heard(std::string("consent: updated") + (e ? ": " + e->message : ""));
            });
        } else if (a[1] == "form" || a[1] == "privacy") {
            // Used for both forms, so the two log the same "consent: form done" line, with the
            // error text after a colon when there is one.
            auto done = [](std::optional<sdk::FormError> e) {
                TheClient().Heard(std::string("consent: form done") + (e ? ": " + e->message : ""));
            };
            if (a[1] == "form") sdk::ConsentForm::LoadAndShowConsentFormIfRequired(done);
            else sdk::ConsentForm::ShowPrivacyOptionsForm(done);
        } else if (a[1] == "reset") {
            // Takes no callback, so a reset leaves no line in the client's events; its effect
            // shows in the consent part of adSdk.
            sdk::ConsentInformation::Reset();
        } else {
            return SimResult::Fail("usage: consent update [under-age]|form|privacy|reset");
        }
        Sim::RunFrames(1);
        return SimResult::Ok("consent " + a[1]);
    },
    "consent update [under-age]|form|privacy|reset  the consent service as the adapter calls it; runs one frame");

const SimRegistration consentAnswerCmd(
    "consent-answer",
    [](const SimArgs& a) {
        if (a.size() != 2 || (a[1] != "accept" && a[1] != "refuse")) return SimResult::Fail("usage: consent-answer accept|refuse");
        std::string why;
        // Fails with the presenter's reason when the answer is not taken, and then no frame is
        // run.
        if (!sdk::AdPresentation::AnswerConsent(a[1] == "accept", &why)) return SimResult::Fail("consent-answer: " + why);
        Sim::RunFrames(1);
        return SimResult::Ok("consent " + a[1] + "ed");
    },
    "consent-answer accept|refuse  the player answers the consent form on screen; runs one frame");

Json State() {
    // Checked before Sdk::Ads() is used, so state can be taken while no ad service exists; the
    // whole field is null then.
    if (!sdk::Sdk::HasAds()) return nullptr;
    auto& ads = sdk::Sdk::Ads();
    Json j;
    j["initialized"] = ads.Initialized();
    j["raiseOnMainThread"] = ads.raiseOnMainThread;
    std::string answer = ServiceSettings::Get().GetString(sdk::kConsentAnswerKey);
    j["consent"] = {{"required", ads.ConsentRequired()},
                    {"answered", ads.ConsentAnswered()},
                    {"answer", answer},
                    {"canRequest", ads.CanRequestAds()},
                    {"personalized", ads.Personalized()},
                    {"status", sdk::ToString(ads.GetConsentStatus())},
                    {"formShown", ads.ConsentForm() != nullptr},
                    {"underAge", ads.underAge},
                    {"partner", ads.partnerConsent}};
    // Starts as an object so that a run without units reports {} and not null. A negative age
    // means there is none to give and becomes null.
    Json units = Json::object();
    for (const auto& [unit, u] : ads.Units())
        units[unit] = {{"format", sdk::ToString(u.format)}, {"loaded", u.loaded}, {"loading", u.loading},
                       {"age", u.age < 0 ? Json(nullptr) : Json(u.age)}, {"loads", u.loads}, {"fills", u.fills},
                       {"failures", u.failures}, {"lastError", u.lastError}};
    j["units"] = units;
    if (const sdk::AdOnScreen* on = ads.Current()) {
        // The optional skip offset becomes null when the ad has none, while canSkip and canClose
        // tell what the player could do at this moment.
        j["onScreen"] = {{"format", sdk::ToString(on->format)}, {"unit", on->adUnitId},
                         {"kind", on->kind == sdk::AdOnScreen::Kind::Video ? "video" : "image"},
                         {"label", on->label}, {"elapsed", on->elapsed}, {"duration", on->duration},
                         {"skipOffset", on->skipOffset ? Json(*on->skipOffset) : Json(nullptr)},
                         {"canSkip", on->CanSkip()}, {"canClose", on->CanClose()}, {"completed", on->completed},
                         {"rewardEarned", on->rewardEarned}};
    } else {
        // Set to null outright, so the key is present whether or not an ad is up and a script can
        // expect its absence.
        j["onScreen"] = nullptr;
    }
    // Starts as an array so that no banners reads as [] and not null.
    Json banners = Json::array();
    for (const auto& b : ads.BannerStates()) {
        // Any size kind other than these two is reported as "standard".
        const char* kind = b.kind == sdk::AdSize::Kind::MediumRectangle ? "medium_rectangle"
                           : b.kind == sdk::AdSize::Kind::AnchoredAdaptive ? "anchored_adaptive" : "standard";
        // Shown is true only when the view is both set to show and loaded: a banner told to show
        // before its load is filled still reads false, as nothing is visible yet.
        banners.push_back({{"id", b.id}, {"unit", b.adUnitId}, {"kind", kind}, {"shown", b.shown && b.loaded},
                           {"loaded", b.loaded}, {"loading", b.loading}, {"width", b.width}, {"height", b.height}});
    }
    j["banners"] = banners;
    // The inFlight number is the one adsdk-await waits on, so it reads 0 when that command finds
    // nothing left to do.
    j["tracking"] = {{"sent", ads.TrackingSent()}, {"failed", ads.TrackingFailed()},
                     {"dropped", ads.TrackingDropped()}, {"inFlight", ads.TrackingInFlight()},
                     {"events", ads.TrackingCounts()}};
    // Holds what the test client heard, not what the game's adapter did; the adapter's side is in
    // the admob and adsCalls fields.
    j["client"] = {{"events", TheClient().events}, {"rewards", TheClient().rewards}};
    return j;
}

const SimFieldRegistration adSdkField("adSdk", [] { return State(); });

}  // namespace
