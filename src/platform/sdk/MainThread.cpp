/*
 * Hands completions to one process-wide poster, or runs them inline on the calling thread while
 * none is set.
 */
#include "platform/sdk/MainThread.h"

#include <mutex>

namespace plexo::sdk {

namespace {
std::mutex g_mutex;
Poster g_poster;
}  // namespace

void MainThread::Post(Action action) {
    Poster poster;
    {
        // The poster is copied and called unlocked, so it may itself call Post or SetPoster
        // without deadlock.
        std::lock_guard lock(g_mutex);
        poster = g_poster;
    }
    if (poster)
        poster(std::move(action));
    else if (action)
        action();
}

void MainThread::SetPoster(Poster poster) {
    std::lock_guard lock(g_mutex);
    g_poster = std::move(poster);
}

}  // namespace plexo::sdk
