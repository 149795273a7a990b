// plexo-notify: the game's small helper for desktop notifications.
//
//   plexo-notify show PAYLOAD.json   show it; write the server's id to PAYLOAD.shown
//   plexo-notify close ID            close a shown notification by the server's id
//   plexo-notify probe               exit 0 when a notification service answers
//
// A user timer of ours starts `show` at the notification's time, so it works
// while the game is closed. The payload is written by the game (title, text,
// urgency, icon, app name); nothing here goes through a shell.
#include <libnotify/notify.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/sdk/AtomicFile.h"

namespace {

using Json = nlohmann::json;

std::string Text(const Json& doc, const char* key, const char* fallback = "") {
    auto it = doc.find(key);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string(fallback);
}

NotifyUrgency UrgencyOf(const std::string& u) {
    if (u == "critical") return NOTIFY_URGENCY_CRITICAL;
    if (u == "low") return NOTIFY_URGENCY_LOW;
    return NOTIFY_URGENCY_NORMAL;
}

int Show(const std::string& payloadPath) {
    auto text = plexo::sdk::ReadWholeFile(payloadPath);
    if (!text) {
        std::fprintf(stderr, "plexo-notify: cannot read %s\n", payloadPath.c_str());
        return 1;
    }
    const Json doc = Json::parse(*text, nullptr, false);
    if (!doc.is_object()) {
        std::fprintf(stderr, "plexo-notify: %s is not a notification\n", payloadPath.c_str());
        return 1;
    }
    const std::string appName = Text(doc, "appName", "Plexo Vora");
    if (!notify_init(appName.c_str())) return 1;
    const std::string title = Text(doc, "title");
    const std::string body = Text(doc, "text");
    const std::string icon = Text(doc, "icon", "plexo-vora");
    NotifyNotification* n = notify_notification_new(title.c_str(), body.c_str(), icon.c_str());
    notify_notification_set_urgency(n, UrgencyOf(Text(doc, "urgency", "normal")));
    notify_notification_set_app_name(n, appName.c_str());
    const std::string category = Text(doc, "category");
    if (!category.empty()) notify_notification_set_category(n, category.c_str());
    // Stays in the notification centre after it pops up, as a phone's tray keeps it.
    notify_notification_set_hint(n, "resident", g_variant_new_boolean(TRUE));
    GError* error = nullptr;
    int rc = 0;
    if (!notify_notification_show(n, &error)) {
        std::fprintf(stderr, "plexo-notify: %s\n", error ? error->message : "the notification service refused it");
        if (error) g_error_free(error);
        rc = 1;
    } else {
        gint id = 0;
        g_object_get(G_OBJECT(n), "id", &id, nullptr);
        std::filesystem::path shown(payloadPath);
        shown.replace_extension(".shown");
        plexo::sdk::WriteFileAtomically(shown.string(), std::to_string(id) + "\n");
    }
    g_object_unref(G_OBJECT(n));
    notify_uninit();
    return rc;
}

int Close(const std::string& idText) {
    char* end = nullptr;
    const unsigned long long id = std::strtoull(idText.c_str(), &end, 10);
    if (idText.empty() || *end != '\0' || id == 0 || id > 0x7fffffffull) return 2;
    if (!notify_init("Plexo Vora")) return 1;
    NotifyNotification* n = notify_notification_new("", nullptr, nullptr);
    g_object_set(G_OBJECT(n), "id", static_cast<gint>(id), nullptr);
    GError* error = nullptr;
    const bool ok = notify_notification_close(n, &error);
    if (error) g_error_free(error);
    g_object_unref(G_OBJECT(n));
    notify_uninit();
    return ok ? 0 : 1;
}

int Probe() {
    if (!notify_init("Plexo Vora")) return 1;
    char* name = nullptr;
    const bool ok = notify_get_server_info(&name, nullptr, nullptr, nullptr);
    g_free(name);
    notify_uninit();
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "show" && argc == 3) return Show(argv[2]);
    if (cmd == "close" && argc == 3) return Close(argv[2]);
    if (cmd == "probe" && argc == 2) return Probe();
    std::fprintf(stderr, "usage: plexo-notify show PAYLOAD.json | close ID | probe\n");
    return 2;
}
