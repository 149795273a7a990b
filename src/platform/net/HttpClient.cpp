/*
 * Runs HTTP and optional file transfers on one background thread through a libcurl multi handle.
 * Get and Post wrap a request in a Transfer and queue it under a mutex; the worker thread takes
 * the queue, configures an easy handle per transfer and drives them all together. Body and header
 * callbacks fill the response as data arrives, and the finished response is handed to the
 * request's callback on that same thread. A slow callback therefore holds up the other transfers.
 * Requests still queued or running when the client is destroyed are dropped without a callback.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace plexo::net {

std::string UrlScheme(const std::string& url) {
    auto pos = url.find("://");
    if (pos == std::string::npos || pos == 0) return {};
    std::string scheme = url.substr(0, pos);
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

namespace {

// Several clients may exist, but libcurl's global setup should run once per process and before
// other libcurl calls.
void GlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Everything one request needs while it runs. libcurl keeps raw pointers to this object, its error
// buffer, header list and post body, so it lives on the heap behind a unique_ptr and only the
// pointer moves between queue and map.
struct Transfer {
    HttpRequest request;
    bool post = false;
    HttpClient::Callback done;
    HttpResponse response;
    curl_slist* headers = nullptr;
    bool overCap = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // The cap applies to bytes after decompression, since libcurl decodes before calling here.
    // With a cap of 1000 and 900 bytes held, a chunk of 100 is accepted and one of 200 aborts the
    // transfer.
    if (t->response.body.size() + n > t->request.maxBytes) {
        t->overCap = true;
        return 0;  // makes curl abort with CURLE_WRITE_ERROR
    }
    t->response.body.append(data, n);
    return n;
}

// libcurl passes one complete header line per call, not null-terminated, so it is copied by
// length. Any return value other than n would abort the transfer.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    std::string line(data, n);
    // A redirect starts a new header block; only the final response's ETag counts.
    if (line.rfind("HTTP/", 0) == 0) t->response.etag.clear();
    auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name == "etag") {
            std::string value = line.substr(colon + 1);
            auto first = value.find_first_not_of(" \t");
            auto last = value.find_last_not_of(" \t\r\n");
            t->response.etag = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
        }
    }
    return n;
}

// A carriage return or line feed in a value could end its header line early and start another, so
// such text is kept out of requests.
bool HasControlChars(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

}  // namespace

struct HttpClient::Worker {
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> incoming;
    std::atomic<bool> stopping{false};
    CURLM* multi = nullptr;
    std::thread thread;

    Worker() {
        GlobalInitOnce();
        multi = curl_multi_init();
        // The thread starts last because Run uses the multi handle immediately.
        thread = std::thread([this] { Run(); });
    }

    // The order matters: set the flag, wake the thread out of its poll, and wait for it to release
    // its easy handles. Only then may the multi handle they were attached to be destroyed.
    ~Worker() {
        stopping = true;
        curl_multi_wakeup(multi);
        thread.join();
        curl_multi_cleanup(multi);
    }

    // May be called from any thread: the queue is guarded by the mutex, and curl_multi_wakeup is
    // the multi call that libcurl allows from other threads. The other multi calls made while
    // transfers run stay on the worker thread.
    void Add(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(t));
        }
        curl_multi_wakeup(multi);
    }

    static void Finish(Transfer& t) {
        if (t.done) t.done(std::move(t.response));
    }

    // Takes ownership of the transfer. A refused address or a failed handle is reported through
    // the callback at once; otherwise the transfer goes into running, keyed by its easy handle,
    // until Complete removes it.
    bool Start(std::map<CURL*, std::unique_ptr<Transfer>>& running, std::unique_ptr<Transfer> t) {
        const HttpRequest& r = t->request;
        std::string scheme = UrlScheme(r.url);
        bool allowed = scheme == "http" || scheme == "https" || (scheme == "file" && r.allowFile);
        if (!allowed || HasControlChars(r.url)) {
            t->response.error = "unsupported address: " + (scheme.empty() ? std::string("no scheme") : scheme);
            Finish(*t);
            return false;
        }
        CURL* easy = curl_easy_init();
        if (!easy) {
            t->response.error = "could not create a transfer";
            Finish(*t);
            return false;
        }
        curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, r.allowFile ? "http,https,file" : "http,https");
        // A redirect may lead only to http or https, even when the request itself was allowed to
        // read a file.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // A POST does not follow redirects; its caller receives the 3xx response itself.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, t->post ? 0L : 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, r.maxRedirects);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps libcurl from using signals for timeouts, which do not mix with threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, r.totalTimeoutMs);
        // Gives up on a stalled transfer: below 64 bytes per second for 10 seconds.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 64L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 10L);
        // Refuses early when the size is announced up front; OnBody enforces the same cap on what
        // actually arrives.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.maxBytes));
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "PlexoVora/1");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
        for (const auto& [name, value] : r.headers) {
            if (HasControlChars(name) || HasControlChars(value)) continue;
            t->headers = curl_slist_append(t->headers, (name + ": " + value).c_str());
        }
        if (t->post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // libcurl does not copy this data, so the body must stay unchanged in the Transfer
            // until the transfer ends.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, r.body.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
            // No "100 Continue" round trip: servers that never answer it would cost a second per request.
            t->headers = curl_slist_append(t->headers, "Expect:");
            if (!r.contentType.empty() && !HasControlChars(r.contentType))
                t->headers = curl_slist_append(t->headers, ("Content-Type: " + r.contentType).c_str());
        }
        if (!r.username.empty()) {
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(easy, CURLOPT_USERNAME, r.username.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, r.password.c_str());
        }
        if (!r.ifNoneMatch.empty() && !HasControlChars(r.ifNoneMatch))
            t->headers = curl_slist_append(t->headers, ("If-None-Match: " + r.ifNoneMatch).c_str());
        if (t->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
        curl_multi_add_handle(multi, easy);
        running.emplace(easy, std::move(t));
        return true;
    }

    // The code is passed by value because removing the handle invalidates the message it came
    // from. The handle leaves the multi before it is cleaned up, and the header list is freed
    // after the handle that refers to it. The callback runs last, when no libcurl resources of
    // this transfer remain.
    void Complete(std::map<CURL*, std::unique_ptr<Transfer>>& running, CURL* easy, CURLcode code) {
        auto it = running.find(easy);
        if (it == running.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        running.erase(it);
        curl_multi_remove_handle(multi, easy);
        if (code == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            // File transfers have no HTTP status, so success is reported as 200. For HTTP,
            // completed means only that an answer arrived: a 404 also takes this branch.
            if (UrlScheme(t->request.url) == "file" && status == 0) status = 200;
            t->response.completed = true;
            t->response.status = status;
        } else {
            // A partial body is discarded, so a failure never delivers truncated data.
            t->response.body.clear();
            if (t->overCap || code == CURLE_FILESIZE_EXCEEDED)
                t->response.error = "response larger than " + std::to_string(t->request.maxBytes) + " bytes";
            else
                t->response.error = t->errorBuffer[0] ? std::string(t->errorBuffer) : curl_easy_strerror(code);
        }
        curl_easy_cleanup(easy);
        curl_slist_free_all(t->headers);
        t->headers = nullptr;
        Finish(*t);
    }

    void Run() {
        std::map<CURL*, std::unique_ptr<Transfer>> running;
        while (true) {
            std::deque<std::unique_ptr<Transfer>> batch;
            {
                std::lock_guard lock(mutex);
                // Swapping empties the queue in one step, so the lock is not held while transfers
                // start or callbacks run.
                batch.swap(incoming);
            }
            if (stopping) {
                // Nothing waits for an answer once the client goes away; drop quietly.
                for (auto& [easy, t] : running) {
                    curl_multi_remove_handle(multi, easy);
                    curl_easy_cleanup(easy);
                    curl_slist_free_all(t->headers);
                }
                return;
            }
            for (auto& t : batch) Start(running, std::move(t));
            int still = 0;
            curl_multi_perform(multi, &still);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE) Complete(running, msg->easy_handle, msg->data.result);
            }
            // Sleeps until there is socket activity, a wakeup from Add or the destructor, or the
            // time limit: 100 ms with transfers running, 1000 ms when idle.
            curl_multi_poll(multi, nullptr, 0, running.empty() ? 1000 : 100, nullptr);
        }
    }
};

HttpClient::HttpClient() : worker_(std::make_unique<Worker>()) {}
HttpClient::~HttpClient() = default;

void HttpClient::Get(HttpRequest request, Callback done) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->done = std::move(done);
    worker_->Add(std::move(t));
}

void HttpClient::Post(HttpRequest request, Callback done) {
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->post = true;
    t->done = std::move(done);
    worker_->Add(std::move(t));
}

HttpClient& HttpClient::Shared() {
    static HttpClient client;
    return client;
}

}  // namespace plexo::net
