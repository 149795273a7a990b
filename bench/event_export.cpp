// bench-deps: plexo_sdk plexo_engine
// The event export's two costs: on the device, what one recorded event costs
// (the store's append with its record id, and the row it becomes), and how
// many records per second a drain delivers to a local acknowledging server.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <filesystem>
#include <random>
#include <thread>

#include "platform/sdk/EventExport.h"
#include "platform/sdk/EventStore.h"

using namespace plexo;

namespace {

std::string TempStore(const char* name) {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return (dir / "analytics.db").string();
}

void RemoveStore(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
}

const char* kPayload = R"({"level":12,"success":1,"time":41.5,"mode":"normal"})";

// One recorded event as the game pays for it: a transaction with a full sync.
void BM_RecordEvent(benchmark::State& state) {
    const std::string path = TempStore("bench_export_record");
    {
        sdk::EventStore store(path);
        for (auto _ : state) benchmark::DoNotOptimize(store.Append("event", "level_end", kPayload));
    }
    RemoveStore(path);
}
BENCHMARK(BM_RecordEvent)->Unit(benchmark::kMicrosecond);

// The row the export makes of one record (on the worker thread).
void BM_RecordToRow(benchmark::State& state) {
    sdk::StoredEvent e;
    e.id = 42;
    e.time = "2026-12-25T10:00:00.000";
    e.kind = "event";
    e.name = "level_end";
    e.payload = kPayload;
    e.recordId = sdk::NewRecordId();
    for (auto _ : state) benchmark::DoNotOptimize(sdk::EventExport::Row("analytics", "install", e));
}
BENCHMARK(BM_RecordToRow)->Unit(benchmark::kMicrosecond);

// Records per second from a backlog to a local server that acknowledges at once.
void BM_DrainBacklog(benchmark::State& state) {
    httplib::Server server;
    server.Post("/", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    const int records = static_cast<int>(state.range(0));
    std::int64_t delivered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = TempStore("bench_export_drain");
        auto store = std::make_unique<sdk::EventStore>(path);
        for (int i = 0; i < records; ++i) store->Append("event", "level_end", kPayload);
        sdk::EventExportSettings s;
        s.address = "http://127.0.0.1:" + std::to_string(port);
        s.batchMaxRecords = 1000;
        sdk::EventExport::Options o;
        o.reachable = [] { return true; };
        o.pollInterval = std::chrono::milliseconds(5);
        state.ResumeTiming();
        {
            sdk::EventExport exporter(s, {{"analytics", store.get()}}, o);
            exporter.WaitDelivered(std::chrono::seconds(60));
            delivered += exporter.Status().delivered;
        }
        state.PauseTiming();
        store.reset();
        RemoveStore(path);
        state.ResumeTiming();
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
    server.stop();
    listener.join();
}
BENCHMARK(BM_DrainBacklog)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
