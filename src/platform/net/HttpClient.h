#pragma once
// Asynchronous HTTP GET and POST for the service layer. One worker thread drives every
// transfer, so a frame never waits on the network.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plexo::net {

struct HttpRequest {
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, sent as If-None-Match; an unchanged document comes back as 304.
    std::string ifNoneMatch;
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 15000;
    // Bodies above this many bytes abort the transfer (announced or not).
    std::size_t maxBytes = 1u << 20;
    long maxRedirects = 3;
    // file:// is refused unless the caller opts in (it is never a redirect target).
    bool allowFile = false;
    // Sent by Post (never by Get).
    std::string body;
    std::string contentType;
    // HTTP basic authentication when `username` is set; neither is ever put
    // in an error text or a log line.
    std::string username;
    std::string password;
};

struct HttpResponse {
    // True when the transfer itself completed (any HTTP status).
    bool completed = false;
    // HTTP status; 200 for a file:// read that succeeded.
    long status = 0;
    std::string body;
    std::string etag;
    // Transport error text when !completed.
    std::string error;

    bool Ok() const { return completed && status >= 200 && status < 300; }
    bool NotModified() const { return completed && status == 304; }
};

class HttpClient {
public:
    // Runs on the client's worker thread.
    using Callback = std::function<void(HttpResponse)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void Get(HttpRequest request, Callback done);
    // Sends `request.body`; redirects are not followed (a body is never sent twice).
    void Post(HttpRequest request, Callback done);

    // The process-wide client (created on first use).
    static HttpClient& Shared();

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

// Lower-cased scheme of a URL ("https", "file", ...), empty when there is none.
std::string UrlScheme(const std::string& url);

}  // namespace plexo::net
