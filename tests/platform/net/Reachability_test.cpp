/*
 * Checks the default route decision on route table text held in strings, so those results do not
 * depend on the machine's network. A second test covers the override, which is shared static state
 * that IsInternetReachable consults before the system's own answer.
 */
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

namespace plexo::net {
namespace {

constexpr const char* kHeader =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

struct RouteCase {
    const char* name;
    std::string ipv4;
    std::string ipv6;
    std::set<std::string> up;
    bool expected;
};

TEST(Reachability, DefaultRouteOnAnUpInterface) {
    // An all-zero destination with an all-zero mask matches every address, which makes this row
    // the default route.
    std::string defaultEth0 = std::string(kHeader) + "eth0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n";
    std::string lanOnly = std::string(kHeader) + "eth0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";
    std::string v6Default =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 fe800000000000000000000000000001 "
        "00000400 00000001 00000000 00000003 wlan0\n";
    // This row also has an all-zero destination, and its case lists lo as up, so the expected
    // false must come from the route itself.
    std::string v6LoReject =
        "00000000000000000000000000000000 00 00000000000000000000000000000000 00 00000000000000000000000000000000 "
        "ffffffff 00000001 00000000 00200200 lo\n";
    const RouteCase cases[] = {
        {"ipv4 default on eth0", defaultEth0, "", {"eth0"}, true},
        {"ipv4 default but eth0 down", defaultEth0, "", {}, false},
        {"only a LAN route", lanOnly, "", {"eth0"}, false},
        {"ipv6 default on wlan0", std::string(kHeader), v6Default, {"wlan0"}, true},
        {"ipv6 reject route on lo", std::string(kHeader), v6LoReject, {"lo"}, false},
        {"empty tables", "", "", {"eth0"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reachability::HasDefaultRoute(c.ipv4, c.ipv6, c.up), c.expected) << c.name;
}

TEST(Reachability, OverrideWinsOverTheMachine) {
    Reachability::SetOverride(false);
    EXPECT_FALSE(Reachability::IsInternetReachable());
    Reachability::SetOverride(true);
    EXPECT_TRUE(Reachability::IsInternetReachable());
    // Clearing the override comes last so that it does not leak into later tests in the same
    // process.
    Reachability::SetOverride(std::nullopt);
    EXPECT_EQ(Reachability::IsInternetReachable(), Reachability::SystemReachable());
    EXPECT_FALSE(Reachability::Override().has_value());
}

}  // namespace
}  // namespace plexo::net
