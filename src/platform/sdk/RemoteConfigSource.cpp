/*
 * Turns a remote JSON document, or values set from code, into the result the configuration service
 * consumes. A result starts out as failed and becomes a success or "unchanged" only on the
 * branches that prove it, so a path that just sets an error needs nothing more. The HTTP source
 * can answer before Fetch returns or later from the client's callback; the scripted source answers
 * at once or when a hold is released. Its lock is never held while a callback runs.
 */
#include "platform/sdk/RemoteConfigSource.h"

#include "platform/json/Document.h"

#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"

namespace plexo::sdk {

// `out` is cleared first and filled only after the whole document has parsed as an object, so a
// failure leaves it empty. `error` is not touched on success.
bool ParseRemoteConfigDocument(const std::string& text, std::map<std::string, std::string>& out,
                               std::string& error) {
    out.clear();
    nlohmann::json doc;
    std::string why;
    if (!json::ParseDocument(text, doc, &why)) {
        error = "invalid JSON: " + why;
        // Where it breaks, so a server-side typo can be found. The second pass
        // keeps nothing it reads, and a too-deep document is not walked again.
        try {
            // Repeats the parse with exceptions on, just to learn the position. The callback
            // discards each element, and if this pass throws nothing the first message stands.
            if (why.rfind("not JSON", 0) == 0) {
                nlohmann::json discarded = nlohmann::json::parse(
                    text, [](int, nlohmann::json::parse_event_t, nlohmann::json&) { return false; });
            }
        } catch (const nlohmann::json::parse_error& e) {
            std::string what = e.what();
            // Cuts the library's own prefix: "[json.exception.parse_error.101] parse error at ..."
            // becomes "parse error at ...".
            if (auto at = what.find("] "); what.rfind("[json.exception.", 0) == 0 && at != std::string::npos)
                what.erase(0, at + 2);
            error = "invalid JSON at byte " + std::to_string(e.byte) + ": " + what;
        } catch (const std::exception&) {
        }
        return false;
    }
    if (!doc.is_object()) {
        error = "the document is not a JSON object";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it.value().is_string())
            out[it.key()] = it.value().get<std::string>();
        else
            out[it.key()] = json::DumpDocument(it.value());
    }
    return true;
}

HttpRemoteConfigSource::HttpRemoteConfigSource(std::string url) : HttpRemoteConfigSource(std::move(url), Options{}) {}

HttpRemoteConfigSource::HttpRemoteConfigSource(std::string url, Options options)
    : url_(std::move(url)), options_(options) {}

// The early failures below call `done` before returning, so a caller must not hold a lock that
// `done` takes.
void HttpRemoteConfigSource::Fetch(const std::string& etag, std::function<void(SourceResult)> done) {
    if (url_.empty()) {
        SourceResult r;
        r.error = "no remote configuration address is set";
        done(std::move(r));
        return;
    }
    std::string scheme = net::UrlScheme(url_);
    if (scheme != "https" && scheme != "http" && scheme != "file") {
        SourceResult r;
        r.error = "unsupported remote configuration address";
        done(std::move(r));
        return;
    }
    // A file address needs no network and skips this test.
    if (scheme != "file" && !net::Reachability::IsInternetReachable()) {
        SourceResult r;
        r.error = "no network connection";
        done(std::move(r));
        return;
    }
    net::HttpRequest req;
    req.url = url_;
    // Files are requested without a tag, so the full content is asked for each time.
    req.ifNoneMatch = scheme == "file" ? std::string() : etag;
    req.connectTimeoutMs = options_.connectTimeoutMs;
    req.totalTimeoutMs = options_.totalTimeoutMs;
    req.maxBytes = options_.maxBytes;
    req.maxRedirects = options_.maxRedirects;
    req.allowFile = scheme == "file";
    req.headers.push_back({"Accept", "application/json"});
    // The callback captures `done` and not the source object, so it does not depend on the source
    // outliving the request.
    net::HttpClient::Shared().Get(std::move(req), [done = std::move(done)](net::HttpResponse resp) {
        SourceResult r;
        if (resp.NotModified()) {
            r.kind = SourceResult::Kind::NotModified;
        } else if (!resp.completed) {
            r.error = resp.error;
        } else if (!resp.Ok()) {
            // A status error leaves the body unparsed, so an error page is not reported as invalid
            // JSON.
            r.error = "HTTP status " + std::to_string(resp.status);
        } else if (ParseRemoteConfigDocument(resp.body, r.values, r.error)) {
            r.kind = SourceResult::Kind::Ok;
            // The tag is taken only together with values that parsed, so a broken document's tag
            // is not handed on as the one to compare with next time.
            r.etag = resp.etag;
        }
        done(std::move(r));
    });
}

void ScriptedRemoteConfigSource::Set(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
    // Counts calls, not differences: setting the same value again still yields a new tag and a
    // full answer.
    ++version_;
}

void ScriptedRemoteConfigSource::Remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
    ++version_;
}

void ScriptedRemoteConfigSource::SetFailing(bool failing) {
    std::lock_guard lock(mutex_);
    failing_ = failing;
}

std::map<std::string, std::string> ScriptedRemoteConfigSource::Values() const {
    std::lock_guard lock(mutex_);
    return values_;
}

void ScriptedRemoteConfigSource::SetHeld(bool held) {
    std::vector<std::pair<std::string, std::function<void(SourceResult)>>> release;
    std::vector<SourceResult> answers;
    {
        std::lock_guard lock(mutex_);
        held_ = held;
        if (held) return;
        // Both the queue and its answers are taken under one lock, so all released fetches see the
        // same version of the values.
        release.swap(waiting_);
        for (auto& [etag, done] : release) answers.push_back(Answer(etag));
    }
    // Runs after unlocking, because a callback may call back into this source and lock `mutex_`
    // again.
    for (std::size_t i = 0; i < release.size(); ++i) release[i].second(std::move(answers[i]));
}

std::size_t ScriptedRemoteConfigSource::WaitingFetches() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

// Forced failure is tested before the network, and both before the tag. At version 3 the tag is
// "v3", quotes included: a caller holding it gets NotModified, while one holding "v2" or nothing
// gets all values.
SourceResult ScriptedRemoteConfigSource::Answer(const std::string& etag) const {
    SourceResult r;
    std::string tag = "\"v" + std::to_string(version_) + "\"";
    if (failing_) {
        r.error = "the remote configuration server did not answer";
    } else if (!net::Reachability::IsInternetReachable()) {
        r.error = "no network connection";
    } else if (!etag.empty() && etag == tag) {
        r.kind = SourceResult::Kind::NotModified;
    } else {
        r.kind = SourceResult::Kind::Ok;
        r.values = values_;
        r.etag = tag;
    }
    return r;
}

void ScriptedRemoteConfigSource::Fetch(const std::string& etag, std::function<void(SourceResult)> done) {
    SourceResult r;
    {
        std::lock_guard lock(mutex_);
        if (held_) {
            // The tag is copied into the queue, as the caller's string may be gone by the time of
            // release.
            waiting_.emplace_back(etag, std::move(done));
            return;
        }
        r = Answer(etag);
    }
    done(std::move(r));
}

}  // namespace plexo::sdk
