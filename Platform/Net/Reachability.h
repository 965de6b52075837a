#pragma once
// Network reachability of the default route (the zero address), as the
// platform's reachability flags. Here the flags follow from the network
// interfaces: one that is up and running with an IPv4 or IPv6 address
// (loopback aside) makes the network reachable; when every such interface
// is a mobile-broadband one (names "wwan", "rmnet", "ppp", "wwp"), the route
// goes through the carrier's data network.
//
// Thread-safe (no shared state apart from the test hook).

#include <cstdint>
#include <string>
#include <vector>

namespace Net
{
// Reachability flag bits.
constexpr uint32_t kReachabilityReachable = 1u << 1;
constexpr uint32_t kReachabilityConnectionRequired = 1u << 2;
constexpr uint32_t kReachabilityIsWWAN = 1u << 18;

struct NetworkInterfaceState
{
    std::string name;
    bool up = false;       // administratively up and running
    bool loopback = false;
    bool hasAddress = false; // an IPv4 or IPv6 address
};

// The flags that a list of interfaces gives (0: not reachable).
uint32_t ReachabilityFlagsFromInterfaces(const std::vector<NetworkInterfaceState>& interfaces);

// The flags of the machine's interfaces now; false when the interface list
// cannot be read (flags 0 then).
bool GetDefaultRouteReachabilityFlags(uint32_t& flags);

// Test hook: answers GetDefaultRouteReachabilityFlags from a fixed list
// instead of the machine's (null restores the machine's). Set it only while
// no other thread asks.
void SetNetworkInterfacesForTests(const std::vector<NetworkInterfaceState>* interfaces);
} // namespace Net
