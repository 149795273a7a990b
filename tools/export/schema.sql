-- The studio's event store: one row per record the game keeps (analytics
-- events, user properties, attribution events, ad revenue, ...).
-- Devices deliver at least once; the table collapses repeats by record id, so
-- read it with FINAL to see each record once.
-- scripts/export-schema creates it, putting the chosen names in for
-- plexo and events.
CREATE DATABASE IF NOT EXISTS plexo;

CREATE TABLE IF NOT EXISTS plexo.events
(
    record_id     String,          -- made on the device when recorded; the same on every repeat
    install_id    String,          -- the installation (analytics device id)
    source        String,          -- 'analytics' | 'attribution': the local store it came from
    seq           Int64,           -- its row in that store: the order it was recorded in
    kind          String,          -- 'analytics_event' | 'user_property' | 'user_id' | 'analytics_collection'
                                   -- | 'attribution_start' | 'attribution_event' | 'ad_revenue' | 'deeplink'
    name          String,          -- event name, property name, event token, ad revenue source
    time          String,          -- the device's local wall time, ISO-8601 with milliseconds
    event_date    Date,            -- its date (partitions)
    level         Int32,           -- the level the record names; 0: none
    string_keys   Array(String),   -- parameters by type, keys and values side by side;
    string_values Array(String),   -- nested ones as "outer.inner", lists as JSON text
    int_keys      Array(String),
    int_values    Array(Int64),
    float_keys    Array(String),
    float_values  Array(Float64),
    payload       String,          -- the parameters exactly as recorded (JSON)
    received_at   DateTime DEFAULT now()
)
ENGINE = ReplacingMergeTree()
PARTITION BY toYYYYMM(event_date)
ORDER BY record_id;
