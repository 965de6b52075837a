/*
 * Turns a list of network interfaces into reachability flags. The list comes from the test hook if
 * one is set, otherwise from getifaddrs, and both go through ReachabilityFlagsFromInterfaces, so
 * tests exercise the same rules as the machine's own list.
 */
#include "Platform/Net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstring>

namespace Net
{
namespace
{
// Not owned: the list must stay alive until the hook is cleared, as it is read anew on each query.
const std::vector<NetworkInterfaceState>* s_InterfacesForTests = nullptr;

bool IsMobileBroadbandName(const std::string& name)
{
    static const char* const kPrefixes[] = {"wwan", "rmnet", "ppp", "wwp"};
    for (const char* prefix : kPrefixes)
    {
        // A name shorter than the prefix compares unequal, so "pp" does not match "ppp" while
        // "ppp0" does.
        if (name.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    }
    return false;
}

bool ReadMachineInterfaces(std::vector<NetworkInterfaceState>& interfaces)
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    // getifaddrs lists an interface once per address, so names can repeat; one usable entry is
    // enough later.
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        if (!entry->ifa_name)
            continue;
        NetworkInterfaceState state;
        state.name = entry->ifa_name;
        state.up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        state.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        // ifa_addr can be null for an interface without an address.
        const int family = entry->ifa_addr ? entry->ifa_addr->sa_family : AF_UNSPEC;
        state.hasAddress = family == AF_INET || family == AF_INET6;
        interfaces.push_back(std::move(state));
    }
    ::freeifaddrs(list);
    return true;
}
} // namespace

uint32_t ReachabilityFlagsFromInterfaces(const std::vector<NetworkInterfaceState>& interfaces)
{
    bool local = false;
    bool mobile = false;
    for (const NetworkInterfaceState& state : interfaces)
    {
        if (!state.up || state.loopback || !state.hasAddress)
            continue;
        if (IsMobileBroadbandName(state.name))
            mobile = true;
        else
            local = true;
    }
    // Any other usable interface outweighs mobile ones: eth0 with wwan0 gives 2, wwan0 alone 2 +
    // 262144 = 262146.
    if (local)
        return kReachabilityReachable;
    if (mobile)
        return kReachabilityReachable | kReachabilityIsWWAN;
    return 0;
}

bool GetDefaultRouteReachabilityFlags(uint32_t& flags)
{
    flags = 0;
    if (s_InterfacesForTests)
    {
        flags = ReachabilityFlagsFromInterfaces(*s_InterfacesForTests);
        return true;
    }
    std::vector<NetworkInterfaceState> interfaces;
    if (!ReadMachineInterfaces(interfaces))
        return false;
    flags = ReachabilityFlagsFromInterfaces(interfaces);
    return true;
}

void SetNetworkInterfacesForTests(const std::vector<NetworkInterfaceState>* interfaces)
{
    s_InterfacesForTests = interfaces;
}
} // namespace Net
