#include "Platform/Net/Reachability.h"

#include <gtest/gtest.h>

using Net::NetworkInterfaceState;

// Which interfaces make the default route reachable, and through what.
TEST(Reachability, FlagsFollowTheInterfacesThatCarryAnAddress)
{
    const NetworkInterfaceState loopback{"lo", true, true, true};
    const NetworkInterfaceState wifi{"wlan0", true, false, true};
    const NetworkInterfaceState wifiDown{"wlan0", false, false, true};
    const NetworkInterfaceState wifiNoAddress{"wlan0", true, false, false};
    const NetworkInterfaceState cellular{"wwan0", true, false, true};
    const NetworkInterfaceState modem{"rmnet_data0", true, false, true};
    const uint32_t reachable = Net::kReachabilityReachable;
    const uint32_t carrier = Net::kReachabilityReachable | Net::kReachabilityIsWWAN;
    const struct
    {
        std::vector<NetworkInterfaceState> interfaces;
        uint32_t flags;
    } kCases[] = {
        {{}, 0},
        {{loopback}, 0},                           // airplane mode
        {{loopback, wifiDown, wifiNoAddress}, 0},
        {{loopback, wifi}, reachable},
        {{loopback, cellular}, carrier},
        {{modem}, carrier},
        {{cellular, wifi}, reachable},             // a local network wins
    };
    for (size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_EQ(Net::ReachabilityFlagsFromInterfaces(kCases[i].interfaces), kCases[i].flags) << "case " << i;
}

TEST(Reachability, MachineInterfacesCanBeReadOrReplaced)
{
    uint32_t flags = 99;
    EXPECT_TRUE(Net::GetDefaultRouteReachabilityFlags(flags));
    EXPECT_EQ(flags & ~(Net::kReachabilityReachable | Net::kReachabilityIsWWAN), 0u);

    const std::vector<NetworkInterfaceState> cellularOnly{{"wwan0", true, false, true}};
    Net::SetNetworkInterfacesForTests(&cellularOnly);
    EXPECT_TRUE(Net::GetDefaultRouteReachabilityFlags(flags));
    Net::SetNetworkInterfacesForTests(nullptr);
    EXPECT_EQ(flags, Net::kReachabilityReachable | Net::kReachabilityIsWWAN);
}
