/*
 * Loads ads, runs the one full-screen ad and the banners, reports tracking events and keeps the
 * consent answer. Load checks consent, waits out a scripted delay, then gets a creative from a
 * script, the test network or a VAST address, and FinishLoad turns it into a shared AdState. Show
 * opens a session that AdvanceSession moves forward and EndSession ends. Callbacks and network
 * replies mostly go through the locked inbox that Update drains, so nothing is delivered unless
 * Update keeps being called. Queued actions look up their banner or ad owner again, since either
 * may be gone by then.
 */
#include "platform/sdk/AdService.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <random>

#include <unistd.h>

#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/json/Document.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Application.h"

namespace plexo::sdk {

namespace {

// Limits only the history kept for reading; the counters go on counting after old records are
// dropped.
constexpr std::size_t kTrackingRecordsKept = 200;
constexpr int kTrackingInFlightLimit = 16;

AdError MakeError(int code, std::string message) {
    AdError e;
    e.code = code;
    e.message = std::move(message);
    return e;
}

bool IsRewarded(AdFormat f) { return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial; }

// Gives an eight-digit number from 10000000 to 99999999, so there is never a leading zero to lose.
std::string CacheBuster() {
    static std::mt19937 rng{std::random_device{}()};
    return std::to_string(10000000 + rng() % 90000000);
}

// ISO 8601 in UTC, percent-encoded as VAST asks ("2026-01-31T08%3A00%3A00Z").
std::string Timestamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H%%3A%M%%3A%SZ", &tm);
    return buf;
}

// Pixels per size unit, with 160 dpi as 1: a 320 dpi screen gives 2. The floor of 0.5 keeps
// banners from shrinking to nothing when the reported dpi is very low or zero.
float Density() { return std::max(0.5f, engine::Screen::dpi() / 160.0f); }

}  // namespace

// The last holder of the state deletes the media file, but only when the creative owns it. Errors
// go to ec because a destructor must not throw.
detail::AdState::~AdState() {
    if (creative.ownsMedia && !creative.mediaPath.empty()) {
        std::error_code ec;
        std::filesystem::remove(creative.mediaPath, ec);
    }
}

AdService::AdService(Options options) : options_(std::move(options)) {
    // Noted before the default is filled in, because afterwards the two cases look alike. The
    // process id in the folder name keeps two running copies apart.
    ownsCacheDir_ = options_.cacheDir.empty();
    if (ownsCacheDir_)
        options_.cacheDir =
            (std::filesystem::temp_directory_path() / ("plexo-ad-cache-" + std::to_string(::getpid()))).string();
    // Media cached by an earlier run is never reused: its ads are gone.
    std::error_code ec;
    // A missing folder sets ec and the loop ends at once. Only names starting with "ad-" are
    // removed, so other files in a folder given by the caller stay.
    for (auto it = std::filesystem::directory_iterator(options_.cacheDir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().filename().string().rfind("ad-", 0) == 0) std::filesystem::remove(it->path(), ec);
}

AdService::~AdService() {
    // Held ads may outlive the service; their cached files go with them.
    banners_.clear();
    // Drops the session's hold on its ad. The entries in ads_ are weak, so clearing them frees no
    // ad that a caller still holds.
    current_.reset();
    ads_.clear();
    // A folder of our own under the temp directory goes once it is empty.
    std::error_code ec;
    // This remove is not recursive: it fails quietly while a held ad still has its file in the
    // folder.
    if (ownsCacheDir_) std::filesystem::remove(options_.cacheDir, ec);
}

storage::Settings& AdService::Settings() const {
    return options_.settings ? *options_.settings : storage::Settings::Default();
}

void AdService::Post(std::function<void()> action) {
    // Guards the list against Update's swap and against network replies that add to it from
    // elsewhere.
    std::lock_guard lock(inbox_->mutex);
    inbox_->actions.push_back(std::move(action));
}

// Queues even when called on the main thread, so callbacks run from Update and not in the middle
// of the method that raised them.
void AdService::Raise(std::function<void()> action) { Post(std::move(action)); }

template <class F>
void AdService::RaiseAd(const std::shared_ptr<detail::AdState>& s, F&& f) {
    // The lambda shares ownership of the state, but the owner is tested only when the action runs.
    // An ad destroyed or let go between the two gets no callback.
    Raise([s, f = std::forward<F>(f)] {
        if (!s->destroyed && s->owner) f(*s->owner);
    });
}

void AdService::Update(double dt) {
    // A negative, infinite or NaN step counts as zero, so clock_ never runs backwards and load
    // ages stay meaningful.
    if (dt < 0 || !std::isfinite(dt)) dt = 0;
    clock_ += dt;
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(inbox_->mutex);
        // Swapping empties the inbox and frees the lock before any action runs. An action can
        // therefore call Post without deadlock, and whatever it posts waits for the next Update.
        batch.swap(inbox_->actions);
    }
    for (auto& a : batch)
        if (a) a();
    for (auto it = delayed_.begin(); it != delayed_.end();) {
        // With a delay of 0.5 s and frames of 0.2 s the rest goes 0.3, 0.1, -0.1, so the load
        // starts on the third Update.
        it->delay -= dt;
        if (it->delay <= 0) {
            // Moved out and erased first, so the entry has left delayed_ before StartLoad consumes
            // it.
            PendingLoad load = std::move(*it);
            it = delayed_.erase(it);
            StartLoad(std::move(load));
        } else {
            ++it;
        }
    }
    for (auto& [id, b] : banners_) {
        // A banner counts one impression per loaded ad, on the first Update that finds it both
        // shown and filled. Hiding and showing it again adds none; LoadBanner clears the flag when
        // a new ad arrives.
        if (!b.shown || !b.ad || b.impressionDone) continue;
        b.impressionDone = true;
        std::shared_ptr<detail::AdState> ad = b.ad;
        Fire("impression", ad->creative.tracking["impression"]);
        Fire("creativeView", ad->creative.tracking["creativeView"]);
        int bid = id;
        // Carries the id and the ad instead of a reference to the map entry. By the next Update
        // the banner may be removed or refilled, and the event must not reach a view that now
        // holds another ad.
        Raise([this, bid, ad] {
            auto found = banners_.find(bid);
            if (found == banners_.end() || !found->second.view || found->second.ad != ad) return;
            BannerView& v = *found->second.view;
            if (v.OnAdImpressionRecorded) v.OnAdImpressionRecorded();
            if (ad->creative.price && v.OnAdPaid) v.OnAdPaid(*ad->creative.price);
        });
    }
    // Runs after the queue, so an ad shown from a callback in this batch gets its impression in
    // the same Update.
    AdvanceSession(dt);
}

void AdService::SetScript(AdFormat format, AdScript script) { scripts_[format] = std::move(script); }

// Formats without a script share one static default: normal fill, no delay, no price override.
const AdScript& AdService::Script(AdFormat format) const {
    static const AdScript normal;
    auto it = scripts_.find(format);
    return it == scripts_.end() ? normal : it->second;
}

// Stays in force for every later UpdateConsent until it is set to nullopt.
void AdService::SetConsentUpdateError(std::optional<std::string> message) { consentError_ = std::move(message); }

// --- start-up ---

void AdService::Initialize(std::function<void(const InitializationStatus&)> done) {
    if (done) initWaiters_.push_back(std::move(done));
    // Calls made while a start-up is pending join its waiters and get the same status. A call
    // after it has finished starts another round.
    if (initializing_) return;
    initializing_ = true;
    Raise([this] {
        initialized_ = true;
        InitializationStatus status;
        status.adapterStatusMap["PlexoMobileAds"] = {AdapterStatus::State::Ready, "Ready", 0};
        status.adapterStatusMap["PlexoTestNetworkAdapter"] = {AdapterStatus::State::Ready, "Built-in test ads", 0};
        status.adapterStatusMap["PlexoVastAdapter"] = {AdapterStatus::State::Ready, "VAST 4.x", 0};
        // The list is taken out and the flag cleared before the callbacks run, so one that calls
        // Initialize again starts a new round instead of changing the list being walked.
        auto waiters = std::move(initWaiters_);
        initWaiters_.clear();
        initializing_ = false;
        for (auto& w : waiters) w(status);
    });
}

// --- loads ---

std::string AdService::TemplateFor(const std::string& adUnitId) const {
    // An empty result sends the load to the built-in test network, so a test unit never uses a
    // stored template.
    if (IsTestAdUnit(adUnitId)) return {};
    // The unit's own key wins; the default key serves units that have none or an empty one.
    std::string t = Settings().GetString(std::string(kAdUnitTemplatePrefix) + adUnitId);
    if (t.empty()) t = Settings().GetString(kAdDefaultTemplateKey);
    return t;
}

void AdService::Load(AdFormat format, const std::string& adUnitId, const AdRequest& request, LoadDone done,
                     int bannerWidth, int bannerHeight, AdSize::Kind bannerKind) {
    // Every call is counted, refused ones included; an empty unit id gets an entry under the empty
    // key.
    UnitState& u = unitStats_[adUnitId];
    u.format = format;
    ++u.loads;
    // Moves done away, so it may run once per call; each use returns at once. Even an immediate
    // refusal reaches the caller only at the next Update.
    auto fail = [&](int code, std::string message) {
        ++u.failures;
        u.lastError = message;
        AdError e = MakeError(code, std::move(message));
        Raise([done = std::move(done), e] {
            if (done) done(nullptr, e);
        });
    };
    if (adUnitId.empty()) return fail(AdError::InvalidRequest, "The ad unit id is empty");
    if (!CanRequestAds())
        return fail(AdError::NotConsented, "Ads cannot be requested before the player has answered the consent form");
    PendingLoad load;
    load.id = nextId_++;
    load.request.format = format;
    load.request.adUnitId = adUnitId;
    load.request.request = request;
    // Consent and screen size are captured now. A delayed load still uses these values if they
    // change before it starts.
    load.request.personalized = Personalized();
    load.request.screenWidth = engine::Screen::width();
    load.request.screenHeight = engine::Screen::height();
    load.request.bannerWidth = bannerWidth;
    load.request.bannerHeight = bannerHeight;
    load.request.bannerKind = bannerKind;
    load.request.cacheDir = options_.cacheDir;
    load.done = std::move(done);
    load.delay = Script(format).loadDelay;
    // Must come before StartLoad, which can reach FinishLoad within the same call. Counted
    // afterwards, the decrement would stop at 0 and the increment would leave the unit at 1
    // loading for good.
    ++u.loading;
    if (load.delay > 0)
        delayed_.push_back(std::move(load));
    else
        StartLoad(std::move(load));
}

void AdService::StartLoad(PendingLoad load) {
    const AdScript& script = Script(load.request.format);
    std::uint64_t id = load.id;
    // The script is read again here, so one changed during the delay decides the outcome. Only the
    // delay itself was fixed in Load.
    if (script.fill != AdScript::Fill::Normal) {
        AdSourceResult r;
        r.error = script.fill == AdScript::Fill::NoFill ? MakeError(AdError::NoFill, "No fill")
                                                         : MakeError(AdError::InternalError, script.errorMessage);
        return FinishLoad(id, std::move(load), std::move(r));
    }
    std::string tmpl = TemplateFor(load.request.adUnitId);
    // The test network answers on the spot, so FinishLoad runs inside this call; the VAST route
    // finishes in a later Update.
    if (tmpl.empty()) return FinishLoad(id, std::move(load), TestNetworkAd(load.request));
    std::string url = vast::ReplaceMacros(tmpl, {{"CACHEBUSTING", CacheBuster()},
                                                 {"TIMESTAMP", Timestamp()},
                                                 {"LIMITADTRACKING", load.request.personalized ? "0" : "1"}});
    // A weak reference lets the reply notice that the service has been destroyed; a strong one
    // would keep the inbox alive and hide it.
    std::weak_ptr<Inbox> inbox = inbox_;
    AdSourceRequest request = load.request;
    // Kept behind a shared pointer because the lambda's captures are const when it runs, and the
    // load has to be moved out of it.
    auto holder = std::make_shared<PendingLoad>(std::move(load));
    LoadVastAd(url, request, [this, inbox, holder, id](AdSourceResult result) {
        auto in = inbox.lock();
        if (!in) return;  // the service is gone; so is whoever asked
        auto r = std::make_shared<AdSourceResult>(std::move(result));
        // The reply only queues work here. Members of the service are touched when Update runs the
        // action, so they need no lock of their own.
        std::lock_guard lock(in->mutex);
        in->actions.push_back([this, holder, id, r] { FinishLoad(id, std::move(*holder), std::move(*r)); });
    });
}

// Every load that passed Load's checks ends here, filled or not. It settles the unit's counts and
// queues the caller's done.
void AdService::FinishLoad(std::uint64_t, PendingLoad load, AdSourceResult result) {
    UnitState& u = unitStats_[load.request.adUnitId];
    u.loading = std::max(0, u.loading - 1);
    LoadDone done = std::move(load.done);
    if (!result.creative) {
        ++u.failures;
        u.lastError = result.error.message;
        // The error addresses need a code for their macro; a failure that carries none is reported
        // as undefined.
        if (!result.errorUrls.empty())
            Fire("error", result.errorUrls, result.vastError ? result.vastError : vast::kUndefinedError);
        engine::Log::Info("Ad load failed for " + load.request.adUnitId + ": " + result.error.message);
        Raise([done = std::move(done), e = result.error] {
            if (done) done(nullptr, e);
        });
        return;
    }
    ++u.fills;
    auto state = std::make_shared<detail::AdState>();
    state->serial = load.id;
    state->format = load.request.format;
    state->adUnitId = load.request.adUnitId;
    // From here the state holds the creative, and with it the duty to delete an owned media file.
    state->creative = std::move(*result.creative);
    state->loadedAt = clock_;
    // Applied after the move, because the script's price has to replace the one the source
    // supplied.
    if (const auto& paid = Script(load.request.format).paid) state->creative.price = *paid;
    // Clears out ads that nobody holds any more; without this the list would grow with every fill.
    ads_.erase(std::remove_if(ads_.begin(), ads_.end(), [](const auto& w) { return w.expired(); }), ads_.end());
    ads_.push_back(state);
    // After this method returns, the queued action holds the only strong reference. If done does
    // not keep the state, the ad ends there and its owned file is deleted.
    Raise([done = std::move(done), state] {
        if (done) done(state, std::nullopt);
    });
}

// An ad shows once, and only one at a time. The media file is not looked at here, so Show can
// still fail after this returns true.
bool AdService::CanShow(const detail::AdState& s) const {
    return !s.destroyed && !s.shown && !current_;
}

void AdService::Show(const std::shared_ptr<detail::AdState>& s, std::function<void(const AdReward&)> onEarned) {
    // A null or destroyed ad has nobody to tell, so the call ends silently; the later refusals go
    // to the ad's owner through RaiseAd.
    if (!s || s->destroyed) return;
    auto fail = [&](int code, const std::string& message) {
        RaiseAd(s, [e = MakeError(code, message)](FullScreenAd& ad) {
            if (ad.OnAdFullScreenContentFailed) ad.OnAdFullScreenContentFailed(e);
        });
    };
    // Tested before current_, so showing the ad that is already on screen reports reuse and not a
    // busy screen.
    if (s->shown) return fail(AdError::AdReused, "The ad has already been shown");
    if (current_) return fail(AdError::NotReady, "Another ad is already on screen");
    std::error_code ec;
    // Checked before the ad is marked as shown, so a missing file does not use it up.
    if (!std::filesystem::is_regular_file(s->creative.mediaPath, ec)) {
        Fire("error", s->creative.tracking["error"], vast::kMediaNotFound);
        return fail(AdError::ShowFailed, "The ad's media is no longer available");
    }
    // Never cleared again: closing, skipping or a later failure all leave the ad used.
    s->shown = true;
    current_ = std::make_unique<Session>();
    current_->state = s;
    current_->onEarned = std::move(onEarned);
    AdOnScreen& v = current_->view;
    const AdCreative& c = s->creative;
    v.format = s->format;
    v.adUnitId = s->adUnitId;
    v.kind = c.kind == AdCreative::Kind::Video ? AdOnScreen::Kind::Video : AdOnScreen::Kind::Image;
    v.mediaPath = c.mediaPath;
    v.mediaWidth = c.width;
    v.mediaHeight = c.height;
    v.label = c.label;
    v.clickThrough = c.clickThrough;
    // A still image or a video of unknown length runs for 5 seconds. With a zero duration the ad
    // would complete on its first timed step.
    v.duration = c.duration > 0 ? c.duration : 5;
    v.rewarded = IsRewarded(s->format);
    // A rewarded ad gets no skip offset, whatever the creative says; Skip refuses it as well.
    if (!v.rewarded) v.skipOffset = c.skipOffset;
    RaiseAd(s, [](FullScreenAd& ad) {
        if (ad.OnAdFullScreenContentOpened) ad.OnAdFullScreenContentOpened();
    });
    // As on a phone: the game loses focus and pauses while the ad covers it.
    Raise([] {
        // Queued after the opened callback, so the game hears of the ad before it is paused.
        // EndSession undoes the two calls in reverse order.
        engine::Application::SetFocus(false);
        engine::Application::SetPaused(true);
    });
}

void AdService::AdvanceSession(double dt) {
    if (!current_) return;
    Session& s = *current_;
    const AdCreative& c = s.state->creative;
    // The first step only reports the impression and start, and its dt is not counted. Playback
    // time begins with the next step.
    if (!s.started) {
        s.started = true;
        auto& tr = s.state->creative.tracking;
        Fire("impression", tr["impression"]);
        Fire("creativeView", tr["creativeView"]);
        if (c.kind == AdCreative::Kind::Video) Fire("start", tr["start"]);
        RaiseAd(s.state, [price = c.price](FullScreenAd& ad) {
            if (ad.OnAdImpressionRecorded) ad.OnAdImpressionRecorded();
            if (price && ad.OnAdPaid) ad.OnAdPaid(*price);
        });
        return;
    }
    // A finished ad stays on screen until something closes it; this line keeps its completion and
    // reward from repeating.
    if (s.view.completed) return;
    s.view.elapsed = std::min(s.view.duration, s.view.elapsed + dt);
    static const char* const kQuartiles[] = {"firstQuartile", "midpoint", "thirdQuartile"};
    if (c.kind == AdCreative::Kind::Video)
        while (s.quartilesFired < 3 && s.view.elapsed >= s.view.duration * (s.quartilesFired + 1) / 4.0) {
            const char* q = kQuartiles[s.quartilesFired++];
            Fire(q, s.state->creative.tracking[q]);
        }
    if (s.view.elapsed < s.view.duration) return;
    // Set before the reward is given, so a further step cannot grant it twice.
    s.view.completed = true;
    if (c.kind == AdCreative::Kind::Video) Fire("complete", s.state->creative.tracking["complete"]);
    if (s.view.rewarded) {
        s.view.rewardEarned = true;
        // The reward callback runs at once, before the close.
        if (s.onEarned && !s.state->destroyed) s.onEarned(AdReward{});
    }
    // Goes through Close, so the same checks and close events apply as for a player's tap.
    if (closeAtEnd) Close(nullptr);
}

// Needs a session on screen: current_ is used without a test. Close, Skip and FailToShow check it
// first.
void AdService::EndSession(bool failed, const AdError* error) {
    // The state is copied out before the session is dropped, since the callbacks still need it.
    // With current_ already empty when they run, a closed callback can show the next ad.
    std::shared_ptr<detail::AdState> s = current_->state;
    current_.reset();
    if (failed) {
        AdError e = error ? *error : MakeError(AdError::ShowFailed, "The ad could not be shown");
        RaiseAd(s, [e](FullScreenAd& ad) {
            if (ad.OnAdFullScreenContentFailed) ad.OnAdFullScreenContentFailed(e);
        });
    } else {
        RaiseAd(s, [](FullScreenAd& ad) {
            if (ad.OnAdFullScreenContentClosed) ad.OnAdFullScreenContentClosed();
        });
    }
    // Queued behind the ad's own callback, which therefore still runs while the game is paused.
    Raise([] {
        engine::Application::SetPaused(false);
        engine::Application::SetFocus(true);
    });
}

namespace {
// Returns false in every case, so callers can refuse in one statement; a null why simply drops the
// reason.
bool Refuse(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}
// Rounds up and never goes below zero: 2.1 s left reads "3".
std::string Seconds(double s) { return std::to_string(std::max(0, static_cast<int>(std::ceil(s)))); }
}  // namespace

bool AdService::Close(std::string* why) {
    if (!current_) return Refuse(why, "no ad is on screen");
    AdOnScreen& v = current_->view;
    // A rewarded ad can be closed at any moment, but the reward comes only from completion in
    // AdvanceSession, so closing early forfeits it.
    if (!v.rewarded && !v.CanClose()) {
        if (!v.skipOffset) return Refuse(why, "this ad can be closed only at its end");
        return Refuse(why, "the close control shows in " + Seconds(*v.skipOffset - v.elapsed) + " s");
    }
    auto& tr = current_->state->creative.tracking;
    // Fired before EndSession, which releases the session these addresses are read through.
    Fire("close", tr["close"]);
    if (current_->state->creative.kind == AdCreative::Kind::Video) Fire("closeLinear", tr["closeLinear"]);
    EndSession(false, nullptr);
    return true;
}

bool AdService::Skip(std::string* why) {
    if (!current_) return Refuse(why, "no ad is on screen");
    AdOnScreen& v = current_->view;
    if (v.rewarded) return Refuse(why, "a rewarded ad cannot be skipped");
    if (v.completed) return Refuse(why, "the ad has ended; close it instead");
    if (!v.CanSkip())
        return Refuse(why, v.skipOffset ? "the skip control is not shown yet" : "this ad cannot be skipped");
    Fire("skip", current_->state->creative.tracking["skip"]);
    // The owner receives the same closed callback as after Close; only the tracking event tells
    // the two apart.
    EndSession(false, nullptr);
    return true;
}

bool AdService::Click(std::string* why) {
    if (!current_) return Refuse(why, "no ad is on screen");
    // The click leaves the ad on screen and its clock running. An ad without an address refuses
    // before anything is tracked.
    const std::string url = current_->view.clickThrough;
    if (url.empty()) return Refuse(why, "this ad has no click-through address");
    Fire("click", current_->state->creative.tracking["click"]);
    RaiseAd(current_->state, [](FullScreenAd& ad) {
        if (ad.OnAdClicked) ad.OnAdClicked();
    });
    // A refused address is only logged, cut to 200 characters; the click has been counted and the
    // method still returns true.
    if (!ui::Application::OpenURL(url)) engine::Log::Warning("Ad click-through address refused: " + url.substr(0, 200));
    return true;
}

bool AdService::Finish(std::string* why) {
    if (!current_) return Refuse(why, "no ad is on screen");
    // Makes sure the impression and start events go out before the completion events when the ad
    // has not had its first step.
    if (!current_->started) AdvanceSession(0);
    // The step is longer than the whole ad, and AdvanceSession caps it at the duration, so the
    // remaining quartiles and the completion follow in one call.
    AdvanceSession(current_->view.duration + 1);
    return true;
}

bool AdService::FailToShow(const std::string& message, std::string* why) {
    if (!current_) return Refuse(why, "no ad is on screen");
    Fire("error", current_->state->creative.tracking["error"], vast::kMediaDisplayProblem);
    AdError e = MakeError(AdError::ShowFailed, message.empty() ? "The ad could not be shown" : message);
    // The pointer to this local is enough, because EndSession copies the error before queuing it.
    EndSession(true, &e);
    return true;
}

// --- tracking ---

void AdService::Fire(const std::string& event, const std::vector<std::string>& urls, int errorCode) {
    // Each address gets its own record and serial, and fresh macro values. An empty list does
    // nothing.
    for (const std::string& raw : urls) {
        TrackingRecord rec;
        rec.serial = nextTracking_++;
        rec.event = event;
        rec.url = vast::ReplaceMacros(raw, {{"ERRORCODE", std::to_string(errorCode)},
                                            {"CACHEBUSTING", CacheBuster()},
                                            {"TIMESTAMP", Timestamp()}});
        std::string scheme = net::UrlScheme(rec.url);
        bool start = true;
        if (scheme != "http" && scheme != "https") {
            rec.outcome = TrackingRecord::Outcome::Dropped;  // never a file or another scheme
            ++trackingDropped_;
            start = false;
        } else if (trackingInFlight_ >= kTrackingInFlightLimit) {
            rec.outcome = TrackingRecord::Outcome::Dropped;
            ++trackingDropped_;
            start = false;
        }
        if (start) {
            // Counts attempts, not successes. With one address of another scheme and two web
            // addresses while offline, the totals rise by 1 dropped, 2 sent and 2 failed.
            ++trackingCounts_[event];
            ++trackingSent_;
            if (!net::Reachability::IsInternetReachable()) {
                rec.outcome = TrackingRecord::Outcome::Failed;
                ++trackingFailed_;
                start = false;
            }
        }
        // Copied out because rec is moved into the history on the next lines, while the request
        // still needs both.
        std::uint64_t serial = rec.serial;
        std::string url = rec.url;
        tracking_.push_back(std::move(rec));
        while (tracking_.size() > kTrackingRecordsKept) tracking_.pop_front();
        if (!start) continue;
        ++trackingInFlight_;
        net::HttpRequest req;
        req.url = url;
        req.connectTimeoutMs = 2000;
        req.totalTimeoutMs = 4000;
        req.maxBytes = 16 * 1024;
        req.maxRedirects = 2;
        std::weak_ptr<Inbox> inbox = inbox_;
        // Takes the same inbox route as a VAST reply: the outcome is queued and the counters
        // change only during Update, which is also when the in-flight slot becomes free.
        net::HttpClient::Shared().Get(std::move(req), [this, inbox, serial](net::HttpResponse resp) {
            auto in = inbox.lock();
            if (!in) return;
            bool ok = resp.Ok();
            std::lock_guard lock(in->mutex);
            in->actions.push_back([this, serial, ok] {
                --trackingInFlight_;
                if (!ok) ++trackingFailed_;
                // Searched from the newest end, where a recent serial is found soonest. A record
                // already trimmed from the history is not found, yet the counters above stay
                // right.
                for (auto it = tracking_.rbegin(); it != tracking_.rend(); ++it)
                    if (it->serial == serial) {
                        it->outcome = ok ? TrackingRecord::Outcome::Sent : TrackingRecord::Outcome::Failed;
                        break;
                    }
            });
        });
    }
}

// --- banners ---

int AdService::WidthPx(const AdSize& size) {
    if (size.width == AdSize::FullWidth) return engine::Screen::width();
    // A width of 320 on a 320 dpi screen becomes 640 px. The full-width marker above takes the
    // screen's pixels directly, with no scaling.
    return static_cast<int>(std::lround(size.width * Density()));
}

int AdService::HeightPx(const AdSize& size) { return static_cast<int>(std::lround(size.height * Density())); }

int AdService::AddBanner(BannerView* view, const std::string& unit, AdSize size, AdPosition position) {
    // Ids are unique across services, so a view made before the services were
    // replaced never reaches a newer view of the same number.
    static std::atomic<int> next{1};
    int id = next++;
    Banner& b = banners_[id];
    b.view = view;
    b.unit = unit;
    b.size = size;
    b.position = position;
    return id;
}

// Queued banner actions search by id, so once the entry is gone they find nothing and do not touch
// the view.
void AdService::RemoveBanner(int id) { banners_.erase(id); }

void AdService::LoadBanner(int id, const AdRequest& request) {
    auto it = banners_.find(id);
    if (it == banners_.end()) return;
    Banner& b = it->second;
    b.loading = true;
    // Marks this as the newest request. If a second load starts before the first answers, the
    // first returns with serial 1 against a stored 2 and is ignored.
    std::uint64_t serial = ++b.loadSerial;
    Load(
        AdFormat::Banner, b.unit, request,
        [this, id, serial](std::shared_ptr<detail::AdState> state, std::optional<AdError> error) {
            auto found = banners_.find(id);
            if (found == banners_.end() || found->second.loadSerial != serial) return;
            Banner& bb = found->second;
            bb.loading = false;
            // Only a fill replaces the ad. After a failed reload the banner keeps showing the one
            // it had.
            if (state) {
                bb.ad = state;
                bb.impressionDone = false;
                if (bb.view && bb.view->OnBannerAdLoaded) bb.view->OnBannerAdLoaded();
            } else if (bb.view && bb.view->OnBannerAdLoadFailed) {
                bb.view->OnBannerAdLoadFailed(error.value_or(AdError{}));
            }
        },
        WidthPx(b.size), HeightPx(b.size), b.size.kind);
}

void AdService::SetBannerVisible(int id, bool visible) {
    auto it = banners_.find(id);
    // Sets just the flag; the next Update counts the impression if an ad is loaded.
    if (it != banners_.end()) it->second.shown = visible;
}

int AdService::BannerWidthPx(int id) const {
    auto it = banners_.find(id);
    return it == banners_.end() ? 0 : WidthPx(it->second.size);
}

int AdService::BannerHeightPx(int id) const {
    auto it = banners_.find(id);
    return it == banners_.end() ? 0 : HeightPx(it->second.size);
}

const ResponseInfo* AdService::BannerResponse(int id) const {
    auto it = banners_.find(id);
    // Points into the ad the banner holds, so use it at once and do not keep it past a refill or
    // removal.
    return it == banners_.end() || !it->second.ad ? nullptr : &it->second.ad->creative.response;
}

std::vector<BannerOnScreen> AdService::VisibleBanners() const {
    std::vector<BannerOnScreen> out;
    int sw = engine::Screen::width(), sh = engine::Screen::height();
    for (const auto& [id, b] : banners_) {
        if (!b.shown || !b.ad) continue;
        BannerOnScreen o;
        o.id = id;
        o.adUnitId = b.unit;
        o.kind = b.size.kind;
        o.position = b.position;
        o.width = WidthPx(b.size);
        o.height = HeightPx(b.size);
        // y is measured from the bottom edge. On a 1080 by 1920 screen a 640 by 100 banner has x
        // 220, and y 0 at the bottom, 1820 at the top or 910 in the centre.
        o.x = (sw - o.width) / 2;
        o.y = b.position == AdPosition::Bottom ? 0 : b.position == AdPosition::Top ? sh - o.height : (sh - o.height) / 2;
        o.imagePath = b.ad->creative.mediaPath;
        o.label = b.ad->creative.label;
        o.clickable = !b.ad->creative.clickThrough.empty();
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<AdService::BannerState> AdService::BannerStates() const {
    std::vector<BannerState> out;
    for (const auto& [id, b] : banners_)
        out.push_back({id, b.unit, b.size.kind, b.shown, static_cast<bool>(b.ad), b.loading, WidthPx(b.size),
                       HeightPx(b.size)});
    return out;
}

bool AdService::ClickBanner(int id, std::string* why) {
    auto it = banners_.find(id);
    if (it == banners_.end() || !it->second.shown || !it->second.ad) return Refuse(why, "that banner is not shown");
    // A shared copy keeps this ad alive for the queued action and the address below, even if the
    // banner is refilled meanwhile.
    std::shared_ptr<detail::AdState> ad = it->second.ad;
    if (ad->creative.clickThrough.empty()) return Refuse(why, "this banner has no click-through address");
    Fire("click", ad->creative.tracking["click"]);
    Raise([this, id, ad] {
        auto found = banners_.find(id);
        if (found == banners_.end() || !found->second.view) return;
        BannerView& v = *found->second.view;
        if (v.OnAdClicked) v.OnAdClicked();
        if (v.OnAdFullScreenContentOpened) v.OnAdFullScreenContentOpened();
        if (v.OnAdFullScreenContentClosed) v.OnAdFullScreenContentClosed();
    });
    if (!ui::Application::OpenURL(ad->creative.clickThrough))
        engine::Log::Warning("Banner click-through address refused: " + ad->creative.clickThrough.substr(0, 200));
    return true;
}

// --- state ---

std::map<std::string, AdService::UnitState> AdService::Units() const {
    std::map<std::string, UnitState> out = unitStats_;
    // Ready ads are not tracked as they come and go. The copy is reset and both values are worked
    // out again from the weak list.
    for (auto& [unit, u] : out) u.loaded = 0, u.age = -1;
    for (const auto& w : ads_) {
        auto s = w.lock();
        if (!s || s->destroyed || s->shown || !s->owner) continue;
        UnitState& u = out[s->adUnitId];
        ++u.loaded;
        double age = clock_ - s->loadedAt;
        // Keeps the smallest age, that of the newest ad: ages of 12 and 3 s give 3. The -1 marks
        // that none has been seen yet.
        if (u.age < 0 || age < u.age) u.age = age;
    }
    return out;
}

// --- consent ---

bool AdService::ConsentRequired() const { return Settings().GetInt(kConsentRequiredKey, 1) != 0; }

bool AdService::ConsentAnswered() const {
    std::string a = Settings().GetString(kConsentAnswerKey);
    // Only these two exact words count; an unset or different value leaves the question open.
    return a == "granted" || a == "denied";
}

// An under-age player may get ads without answering, and Personalized then returns false for them.
bool AdService::CanRequestAds() const { return !ConsentRequired() || ConsentAnswered() || underAge; }

bool AdService::Personalized() const {
    if (underAge) return false;
    std::string a = Settings().GetString(kConsentAnswerKey);
    // A refusal holds even where consent is not required. With no answer, ads are personalized
    // only if consent is not required.
    if (a == "denied") return false;
    return a == "granted" || !ConsentRequired();
}

ConsentStatus AdService::GetConsentStatus() const {
    // Stays unknown until an UpdateConsent succeeds, even when an answer is already stored from
    // earlier.
    if (!consentUpdated) return ConsentStatus::Unknown;
    if (!ConsentRequired() || underAge) return ConsentStatus::NotRequired;
    return ConsentAnswered() ? ConsentStatus::Obtained : ConsentStatus::Required;
}

void AdService::ResetConsent() {
    Settings().DeleteKey(kConsentAnswerKey);
    Settings().Flush();
    consentUpdated = false;
    underAge = false;
}

void AdService::UpdateConsent(const ConsentRequestParameters& p, std::function<void(std::optional<FormError>)> done) {
    std::optional<FormError> error;
    // A scripted failure leaves underAge and consentUpdated as they were.
    if (consentError_) {
        error = FormError{1, *consentError_};
    } else {
        underAge = p.tagForUnderAgeOfConsent;
        consentUpdated = true;
    }
    Raise([done = std::move(done), error] {
        if (done) done(error);
    });
}

void AdService::ShowConsentForm(bool always, std::function<void(std::optional<FormError>)> done) {
    // With always set the form comes up even after an answer, so the player can change it.
    // Otherwise done is queued straight away without a form.
    bool needed = always || (ConsentRequired() && !ConsentAnswered() && !underAge);
    if (!needed) {
        Raise([done = std::move(done)] {
            if (done) done(std::nullopt);
        });
        return;
    }
    consentFormUp_ = true;
    // Not called until AnswerConsent; several callers can wait on the same form. Null callbacks
    // are left out here, so AnswerConsent need not test for them.
    if (done) consentWaiters_.push_back(std::move(done));
}

bool AdService::AnswerConsent(bool personalized, std::string* why) {
    if (!consentFormUp_) return Refuse(why, "no consent form is shown");
    Settings().SetString(kConsentAnswerKey, personalized ? "granted" : "denied");
    Settings().Flush();
    consentFormUp_ = false;
    // Taken out and cleared so that each waiter is told once, at the next Update, after the answer
    // has been stored.
    auto waiters = std::move(consentWaiters_);
    consentWaiters_.clear();
    for (auto& w : waiters)
        Raise([w = std::move(w)] { w(std::nullopt); });
    return true;
}

}  // namespace plexo::sdk
