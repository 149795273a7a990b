/*
 * Forwards to the engine's static main-thread queue and keeps no state, so all callers share that
 * one queue.
 */
#include "services/ExecuteInUpdate.h"

#include "platform/engine/MainThreadQueue.h"

namespace plexo {

void ExecuteInUpdate::ExecuteInNextFrame(Action action) { engine::MainThreadQueue::Post(std::move(action)); }

void ExecuteInUpdate::RunPending() { engine::MainThreadQueue::RunPending(); }

std::size_t ExecuteInUpdate::Pending() { return engine::MainThreadQueue::PendingCount(); }

}  // namespace plexo
