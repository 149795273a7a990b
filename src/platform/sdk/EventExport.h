#pragma once
// Delivers what the analytics and attribution services record to the studio's
// event store (ClickHouse, over its HTTP interface), from a worker thread.
//
// The local stores are the queue: a batch is read from a store, sent as
// `INSERT INTO db.table FORMAT JSONEachRow`, and its rows are marked delivered
// only once the server acknowledged it. A kill, a cut or a server fault at any
// moment leaves the rows undelivered, so they go again: delivery is at least
// once, and the table (a ReplacingMergeTree ordered by the record id, read with
// FINAL) shows each record once.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdk/EventStore.h"

namespace plexo::storage {
class Settings;
}
namespace plexo::net {
class HttpClient;
}

namespace plexo::sdk {

struct EventExportSettings {
    // http:// or https:// address of the server's HTTP interface, e.g.
    // "https://events.example.com:8443". Empty: no export at all.
    std::string address;
    std::string database = "plexo";
    std::string table = "events";
    std::string user;      // empty: the server's default user
    std::string password;  // never logged, never in an error text

    // A batch goes when this many records wait (records)...
    std::size_t batchMaxRecords = 500;
    // ...or this much record text waits (bytes); also the most one request
    // carries (bytes of body; a single bigger record goes alone)...
    std::size_t batchMaxBytes = 512 * 1024;
    // ...or the oldest waiting record has waited this long (seconds).
    double batchMaxAgeSeconds = 10.0;
    // Back-off after a failed batch: first wait and its ceiling (seconds);
    // each failure doubles the wait, and a random share of it is taken off.
    double backoffInitialSeconds = 1.0;
    double backoffMaxSeconds = 300.0;
    // Per request (milliseconds): to connect, and for the whole exchange.
    long connectTimeoutMs = 5000;
    long requestTimeoutMs = 20000;

    bool Configured() const { return !address.empty(); }
    // Why these settings cannot be used (a bad address, a database or table
    // name that is not a plain identifier); empty when they can.
    std::string Problem() const;

    // The stored-settings keys the game reads them from.
    static constexpr const char* kAddressKey = "event_export_address";
    static constexpr const char* kDatabaseKey = "event_export_database";
    static constexpr const char* kTableKey = "event_export_table";
    static constexpr const char* kUserKey = "event_export_user";
    // The password is never kept in the settings database: it lives beside
    // it in a file of its own that only its owner may read (as ~/.pgpass
    // does), or comes from the environment, which wins.
    static constexpr const char* kPasswordFile = "event_export.password";
    static constexpr const char* kPasswordEnv = "PLEXO_EXPORT_PASSWORD";
    static constexpr const char* kBatchRecordsKey = "event_export_batch_records";
    static constexpr const char* kBatchBytesKey = "event_export_batch_bytes";
    static constexpr const char* kBatchAgeKey = "event_export_batch_age";
    static EventExportSettings FromStored(const storage::Settings& stored);
    // Writes the settings (the password to its own owner-only file, or removes
    // that file when there is none). Returns why the password could not be
    // kept; empty when all went well.
    std::string Store(storage::Settings& stored) const;

    // Set by FromStored when the password file may not be used (readable by
    // others, not a plain file, too long); Problem() reports it.
    std::string passwordProblem;
};

// One local store the export delivers from.
struct EventExportSource {
    std::string name;  // "analytics" or "attribution": the rows' `source`
    EventStore* store = nullptr;
};

struct EventExportStatus {
    std::int64_t queued = 0;     // recorded, not yet acknowledged (in flight included)
    std::int64_t inFlight = 0;   // in the batch being sent now
    std::int64_t delivered = 0;  // acknowledged, over the stores' life
    std::string lastError;       // why the last batch failed; empty after a success
    double nextAttemptIn = 0;    // seconds until the next try after a failure; 0: none waiting
    bool offline = false;        // paused: the device cannot reach the internet
    std::size_t largestBatchBytes = 0;  // the biggest request body sent in this run
};

class EventExport {
public:
    struct Options {
        // Whether the device reaches the internet now (default: net::Reachability).
        std::function<bool()> reachable;
        // The install id every row carries (the analytics device id).
        std::string installId;
        // How often the worker looks again while nothing wakes it (also how soon
        // it notices a reconnect).
        std::chrono::milliseconds pollInterval{500};
    };

    EventExport(EventExportSettings settings, std::vector<EventExportSource> sources, Options options);
    // Stops the worker; a batch in flight is left undelivered (it goes next run).
    ~EventExport();
    EventExport(const EventExport&) = delete;
    EventExport& operator=(const EventExport&) = delete;

    // Sends what waits now, whatever the batch limits and any back-off.
    void Flush();
    EventExportStatus Status() const;
    // Waits until nothing is queued or `timeout` passed; true when nothing is.
    bool WaitDelivered(std::chrono::milliseconds timeout) const;

    // One record as its JSONEachRow line (without the line end), for tests and the bench.
    static std::string Row(const std::string& source, const std::string& installId, const StoredEvent& e);
    // The kind column: the local kind named for the table.
    static std::string KindOf(const std::string& source, const std::string& localKind);

private:
    struct Shared;
    void Run();
    bool SendBatch(const EventExportSource& source, std::vector<StoredEvent> batch);

    EventExportSettings settings_;
    std::vector<EventExportSource> sources_;
    Options options_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<net::HttpClient> http_;
    std::thread worker_;
};

}  // namespace plexo::sdk
