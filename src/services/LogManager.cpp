#include "services/LogManager.h"

#include <cstdio>
#include <mutex>

namespace plexo {

namespace {
std::mutex g_mutex;
std::vector<LogManager::Line> g_lines;
std::function<void(const LogManager::Line&)> g_sink;
bool g_sinkSet = false;

void Write(std::string_view message, bool testMode, bool error) {
    LogManager::Line line{std::string(message), testMode, error};
    std::function<void(const LogManager::Line&)> sink;
    {
        std::lock_guard lock(g_mutex);
        g_lines.push_back(line);
        sink = g_sink;
        if (!g_sinkSet) {
            std::fprintf(stderr, "%s%s\n", error ? "[error] " : "", line.text.c_str());
            return;
        }
    }
    if (sink) sink(line);
}
}  // namespace

void LogManager::Log(std::string_view message) {
    if (!isTestMode) return;
    Write(message, true, false);
}

void LogManager::LogAlways(std::string_view message) { Write(message, false, false); }

void LogManager::LogError(std::string_view message) { Write(message, false, true); }

std::vector<LogManager::Line> LogManager::Lines() {
    std::lock_guard lock(g_mutex);
    return g_lines;
}

void LogManager::ClearLines() {
    std::lock_guard lock(g_mutex);
    g_lines.clear();
}

void LogManager::SetSink(std::function<void(const Line&)> sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
    g_sinkSet = true;
}

}  // namespace plexo
