/*
 * Decides whether the device can reach the internet by looking for a default route on a usable
 * interface; no traffic is sent. An atomic override is consulted first, and only when it is
 * negative are the two kernel route tables and the interface list read, afresh on each call, so no
 * answer is cached. The table parser takes plain text and a set of names and does no reading of
 * its own.
 */
#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace plexo::net {

namespace {
// -1: no override, 0: pinned offline, 1: pinned online.
std::atomic<int> g_override{-1};

// A file that cannot be opened gives an empty string, which the parser then treats as a table
// without routes.
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

bool Reachability::IsInternetReachable() {
    // Loaded once, so the test and the returned value agree even if another thread calls
    // SetOverride in between.
    int o = g_override.load();
    if (o >= 0) return o == 1;
    return SystemReachable();
}

void Reachability::SetOverride(std::optional<bool> reachable) {
    g_override = reachable ? (*reachable ? 1 : 0) : -1;
}

std::optional<bool> Reachability::Override() {
    int o = g_override.load();
    if (o < 0) return std::nullopt;
    return o == 1;
}

std::set<std::string> Reachability::UpInterfaces() {
    std::set<std::string> up;
    ifaddrs* list = nullptr;
    // On failure the set stays empty, and then no route row can match.
    if (getifaddrs(&list) != 0) return up;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        unsigned flags = a->ifa_flags;
        // An interface is listed once per address; the set folds those repeats into one name.
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) up.insert(a->ifa_name);
    }
    freeifaddrs(list);
    return up;
}

bool Reachability::HasDefaultRoute(std::string_view ipv4Table, std::string_view ipv6Table,
                                   const std::set<std::string>& upInterfaces) {
    // /proc/net/route: Iface Destination Gateway Flags ... Mask ...; a default
    // route has destination and mask 00000000 and the RTF_UP flag (0x1).
    {
        std::istringstream in{std::string(ipv4Table)};
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            std::istringstream row(line);
            std::string iface, dest, gateway, flags, refcnt, use, metric, mask;
            // A row with fewer than eight fields is skipped, not treated as the end of the table.
            if (!(row >> iface >> dest >> gateway >> flags >> refcnt >> use >> metric >> mask)) continue;
            // The flags are hexadecimal text: "0003" parses to 3, whose lowest bit says the route
            // is up.
            unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
            if (dest == "00000000" && mask == "00000000" && (f & 0x1) && upInterfaces.count(iface)) return true;
        }
    }
    // /proc/net/ipv6_route: dest destlen src srclen next metric refcnt use flags iface.
    {
        std::istringstream in{std::string(ipv6Table)};
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream row(line);
            std::string dest, destLen, src, srcLen, next, metric, refcnt, use, flags, iface;
            if (!(row >> dest >> destLen >> src >> srcLen >> next >> metric >> refcnt >> use >> flags >> iface))
                continue;
            unsigned long f = std::strtoul(flags.c_str(), nullptr, 16);
            bool unreachable = f & 0x0200;  // RTF_REJECT
            // The address is 32 hex digits without colons, so the IPv6 default route is 32 zeros
            // with prefix length 00.
            if (dest == std::string(32, '0') && destLen == "00" && (f & 0x1) && !unreachable &&
                upInterfaces.count(iface))
                return true;
        }
    }
    return false;
}

bool Reachability::SystemReachable() {
    return HasDefaultRoute(ReadFile("/proc/net/route"), ReadFile("/proc/net/ipv6_route"), UpInterfaces());
}

}  // namespace plexo::net
