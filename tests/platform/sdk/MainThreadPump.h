#pragma once
// Stands in for the game's main thread in service tests: completions posted
// through sdk::MainThread wait here until the test pumps them.
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/sdk/MainThread.h"

namespace plexo::testing {

class MainThreadPump {
public:
    MainThreadPump() {
        sdk::MainThread::SetPoster([this](sdk::Action a) {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(a));
        });
    }
    ~MainThreadPump() { sdk::MainThread::SetPoster(nullptr); }

    // Runs what is queued now (and what that posts), once.
    void RunOnce() {
        while (true) {
            sdk::Action a;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty()) return;
                a = std::move(queue_.front());
                queue_.pop_front();
            }
            if (a) a();
        }
    }
    // Pumps until `done` holds or `timeout` passes; returns `done()`.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            RunOnce();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::deque<sdk::Action> queue_;
};

// A fresh, empty directory under the system temp folder, removed afterwards.
class TempDir {
public:
    explicit TempDir(const std::string& name);
    ~TempDir();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace plexo::testing

#include <filesystem>
#include <random>

inline plexo::testing::TempDir::TempDir(const std::string& name) {
    std::random_device rd;
    path_ = (std::filesystem::temp_directory_path() / (name + "_" + std::to_string(rd()))).string();
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}
inline plexo::testing::TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}
