/*
 * Turns notification records into transient systemd user units and takes them back by name.
 * Schedule writes a JSON payload and starts a unit that runs the helper on it; the Remove methods
 * stop units, ask the helper to close what is on screen and delete the files. No list of
 * notifications is held in memory: unit names and file paths derive from prefix_ and the id, so a
 * later run with the same data directory finds what an earlier one left. Commands that act on
 * units or notifications go through the runner in the options.
 */
#include "platform/sdk/NotificationDesktop.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/sdk/AtomicFile.h"

namespace plexo::sdk {

namespace {

namespace fs = std::filesystem;

// Zero-padded to a fixed width, so 0x2a becomes "0000002a"; the ninth byte holds the terminator.
std::string Hex8(std::uint32_t v) {
    char b[9];
    std::snprintf(b, sizeof b, "%08x", v);
    return b;
}

// FNV-1a: a short, stable tag of the data directory.
std::uint32_t Fnv1a(const std::string& s) {
    // Unit and file names contain this value. Changing the constants or the steps would change the
    // prefix, and notifications scheduled earlier would no longer be recognised.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// An empty string is not a number. The length limit also lets callers convert the result without
// overflow: ten digits are at most 9999999999, which fits 64 bits.
bool AllDigits(const std::string& s, std::size_t maxLen) {
    if (s.empty() || s.size() > maxLen) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return true;
}

std::string Trim(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

void RemoveFile(const std::string& path) {
    // The error code keeps a failed removal from throwing; a file already gone is no problem.
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

bool IsPlainPath(const std::string& path) {
    if (path.empty() || path.front() != '/') return false;
    // Read as unsigned, so the bytes of UTF-8 letters (0x80 and up) pass; as signed values they
    // would be negative and count as control characters.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f || c == '$' || c == '%' || c == '\\') return false;
    return true;
}

DesktopNotificationBackend::DesktopNotificationBackend(Options options) : options_(std::move(options)) {
    if (!options_.runner) options_.runner = [](const std::vector<std::string>& argv) { return RunProgram(argv); };
    if (!options_.clock) options_.clock = [] { return std::chrono::system_clock::now(); };
    std::error_code aec;
    // Normalised before hashing, so "/a/./data" and "/a/data" give the same prefix.
    const fs::path base = fs::absolute(options_.dataDir, aec).lexically_normal();
    dir_ = (base / "notifications").string();
    prefix_ = "plexo-vora-" + Hex8(Fnv1a(base.string())) + "-";
    std::error_code ec;
    fs::create_directories(dir_, ec);
}

std::string DesktopNotificationBackend::Description() const {
    return "desktop: user timers of the service manager, shown by the desktop notification service";
}

std::string DesktopNotificationBackend::UnitName(int id) const { return prefix_ + std::to_string(id); }
std::string DesktopNotificationBackend::PayloadPath(int id) const { return dir_ + "/" + UnitName(id) + ".json"; }
std::string DesktopNotificationBackend::ShownPath(int id) const { return dir_ + "/" + UnitName(id) + ".shown"; }

bool DesktopNotificationBackend::IsOurUnit(const std::string& name) const {
    if (name.compare(0, prefix_.size(), prefix_) != 0) return false;
    const std::string rest = name.substr(prefix_.size());
    for (const char* suffix : {".timer", ".service"}) {
        const std::string s = suffix;
        // The size check demands at least one character before the suffix. With the prefix gone,
        // "42.timer" leaves "42" and is accepted, while "42x.timer" is not. Ten digits are enough
        // for the largest 32-bit id, 2147483647.
        if (rest.size() > s.size() && rest.compare(rest.size() - s.size(), s.size(), s) == 0)
            return AllDigits(rest.substr(0, rest.size() - s.size()), 10);
    }
    return false;
}

const char* DesktopNotificationBackend::Urgency(NotificationImportance importance) {
    switch (importance) {
        // Heads-up on a phone, and it stays in the tray: a desktop keeps
        // critical ones until they are dismissed or closed.
        case NotificationImportance::High:
        case NotificationImportance::Max: return "critical";
        case NotificationImportance::Default: return "normal";
        case NotificationImportance::None:
        case NotificationImportance::Min:
        case NotificationImportance::Low: return "low";
    }
    return "normal";
}

// Written in UTC with the zone spelled out, because systemd reads a time without a zone as local
// time.
std::string DesktopNotificationBackend::CalendarTime(SystemTime t) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char b[64];
    std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return b;
}

ProgramResult DesktopNotificationBackend::Run(const std::vector<std::string>& argv) const { return options_.runner(argv); }

// The payload is written before the unit starts, since a notification that is already due runs the
// helper at once and the helper needs the file.
bool DesktopNotificationBackend::Schedule(const NotificationRecord& record, const NotificationChannel& channel) {
    using Json = nlohmann::json;
    const std::string unit = UnitName(record.id);
    const std::string payload = PayloadPath(record.id);
    Json doc = {{"id", record.id},
                {"unit", unit},
                {"title", record.notification.title},
                {"text", record.notification.text},
                {"urgency", Urgency(channel.importance)},
                {"icon", options_.icon},
                {"appName", options_.appName},
                {"category", channel.id}};
    // Invalid UTF-8 in a title or text is replaced; by default dump would throw on it.
    if (!WriteFileAtomically(payload, doc.dump(-1, ' ', false, Json::error_handler_t::replace))) return false;

    std::vector<std::string> argv = {"systemd-run", "--user", "--quiet", "--collect", "--unit=" + unit,
                                     "--description=Plexo Vora notification " + std::to_string(record.id)};
    // A moment already past is shown at once, as a phone does.
    if (record.notification.fireTime > options_.clock() + std::chrono::seconds(1)) {
        argv.push_back("--on-calendar=" + CalendarTime(record.notification.fireTime));
        // systemd's default accuracy is one minute, so without this the notification could come
        // that much late.
        argv.push_back("--timer-property=AccuracySec=1s");
    }
    // The "--" ends systemd-run's own options; what follows is the command of the unit.
    argv.insert(argv.end(), {"--", options_.helperPath, "show", payload});
    const ProgramResult r = Run(argv);
    if (!r.started || r.exitCode != 0) {
        RemoveFile(payload);
        return false;
    }
    return true;
}

void DesktopNotificationBackend::CloseShown(const std::string& shownFile) {
    if (auto text = ReadWholeFile(shownFile)) {
        const std::string id = Trim(*text);
        // The server's ids are 32-bit; anything else in the file is not ours to pass on.
        if (AllDigits(id, 10) && std::stoull(id) <= 0xffffffffull && std::stoull(id) > 0)
            Run({options_.helperPath, "close", id});
    }
    RemoveFile(shownFile);
}

void DesktopNotificationBackend::Remove(int id) {
    const std::string unit = UnitName(id);
    // The timer may still be waiting or the helper already running, so both units are stopped.
    // This comes before the check for the shown file, so the timer cannot fire after it. The
    // result is ignored because often one or both units no longer exist.
    Run({"systemctl", "--user", "stop", unit + ".timer", unit + ".service"});
    std::error_code ec;
    if (fs::exists(ShownPath(id), ec)) CloseShown(ShownPath(id));
    RemoveFile(PayloadPath(id));
}

std::vector<std::string> DesktopNotificationBackend::ListOurUnits() const {
    // --full matters here: a shortened name would fail IsOurUnit. The pattern is looser than our
    // naming, so each name is checked again below.
    const ProgramResult r = Run({"systemctl", "--user", "list-units", "--all", "--plain", "--no-legend", "--no-pager",
                                 "--full", prefix_ + "*"});
    std::vector<std::string> names;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string w;
        // A failed unit's line may start with a marker; the name is the first word of ours.
        for (int i = 0; i < 2 && words >> w; ++i) {
            if (IsOurUnit(w)) {
                names.push_back(w);
                break;
            }
        }
    }
    return names;
}

void DesktopNotificationBackend::RemoveAllScheduled() {
    const std::vector<std::string> units = ListOurUnits();
    // systemctl stop without a unit name is an error, so nothing is run for an empty list.
    if (!units.empty()) {
        std::vector<std::string> argv = {"systemctl", "--user", "stop"};
        argv.insert(argv.end(), units.begin(), units.end());
        Run(argv);
    }
    // Payloads of notifications not shown are of no more use.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_, ec)) {
        const std::string name = e.path().filename().string();
        if (name.compare(0, prefix_.size(), prefix_) != 0 || e.path().extension() != ".json") continue;
        fs::path shown = e.path();
        shown.replace_extension(".shown");
        std::error_code ec2;
        // A .shown file beside the payload means the notification has been displayed; its files
        // are left for Remove or RemoveAllShown.
        if (!fs::exists(shown, ec2)) RemoveFile(e.path().string());
    }
}

void DesktopNotificationBackend::RemoveAllShown() {
    std::error_code ec;
    // Collected first, because CloseShown deletes files from the directory being read.
    std::vector<fs::path> shown;
    for (const auto& e : fs::directory_iterator(dir_, ec)) {
        const std::string name = e.path().filename().string();
        if (name.compare(0, prefix_.size(), prefix_) == 0 && e.path().extension() == ".shown") shown.push_back(e.path());
    }
    for (const fs::path& p : shown) {
        CloseShown(p.string());
        fs::path payload = p;
        payload.replace_extension(".json");
        RemoveFile(payload.string());
    }
}

std::string DesktopNotificationBackend::FindHelper() {
    // A variable that is set decides alone: if its program is not found, the places below are not
    // tried.
    if (const char* env = std::getenv("PLEXO_NOTIFY_HELPER"); env && *env) return FindProgram(env);
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = self.parent_path() / "plexo-notify";
        if (::access(beside.c_str(), X_OK) == 0) return beside.string();
    }
#ifdef PLEXO_NOTIFY_HELPER_BUILD
    if (::access(PLEXO_NOTIFY_HELPER_BUILD, X_OK) == 0) return PLEXO_NOTIFY_HELPER_BUILD;
#endif
    return FindProgram("plexo-notify");
}

// Returns the first reason found. The cheap checks come first and the probe, which has to start
// the helper, comes last.
std::string DesktopNotificationBackend::Unavailable(const std::string& dataDir, const std::string& helperPath) {
    if (dataDir.empty()) return "no data directory";
    // Payload paths are built from this directory and end up on a unit's command line.
    if (!IsPlainPath(fs::absolute(dataDir).string())) return "the data directory's path is not plain";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    if (!runtime || !*runtime || !fs::exists(fs::path(runtime) / "systemd" / "private", ec))
        return "no user service manager";
    if (FindProgram("systemd-run").empty() || FindProgram("systemctl").empty()) return "no systemd-run";
    if (helperPath.empty()) return "no notification helper (plexo-notify)";
    if (!IsPlainPath(helperPath)) return "the helper's path is not plain";
    const ProgramResult probe = RunProgram({helperPath, "probe"}, std::chrono::seconds(3));
    if (!probe.started || probe.exitCode != 0) return "no desktop notification service";
    return {};
}

}  // namespace plexo::sdk
