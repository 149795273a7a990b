#pragma once
// A loopback HTTP server for tests, on a free port, stopped on destruction.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace plexo::testing {

class LocalHttpServer {
public:
    httplib::Server server;

    // Register handlers on `server` before calling Start.
    void Start() {
        // One request per connection: a client that keeps connections open
        // must not hold the server's shutdown for its keep-alive time.
        server.set_keep_alive_max_count(1);
        port_ = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 200 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LocalHttpServer() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    int Port() const { return port_; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int port_ = 0;
    std::thread thread_;
};

}  // namespace plexo::testing
