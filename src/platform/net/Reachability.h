#pragma once
// Whether the device could reach the internet right now. The real answer reads
// this machine's interfaces and routes; tests and the headless driver can pin it.
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace plexo::net {

class Reachability {
public:
    // The override when set, else the machine's own answer.
    static bool IsInternetReachable();
    static void SetOverride(std::optional<bool> reachable);
    static std::optional<bool> Override();

    // An interface that is up and running, other than loopback, carries a
    // default route (IPv4 or IPv6).
    static bool SystemReachable();

    // Helpers over the kernel's route tables, kept apart for tests.
    // `ipv4Table` is the text of /proc/net/route, `ipv6Table` of /proc/net/ipv6_route.
    static bool HasDefaultRoute(std::string_view ipv4Table, std::string_view ipv6Table,
                                const std::set<std::string>& upInterfaces);
    static std::set<std::string> UpInterfaces();
};

}  // namespace plexo::net
