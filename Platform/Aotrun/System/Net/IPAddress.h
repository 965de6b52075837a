#pragma once
// System.Net.IPAddress: an IPv4 address. Parse reads the dotted form only
// ("a.b.c.d", each part 0-255 in decimal); it makes no name look-up, so a
// host name, an IPv6 text or a partial address raises FormatException
// ("An invalid IP address was specified."), null ArgumentNullException.
// Thread: any (immutable).

#include "Platform/Aotrun/Array.h"
#include "Platform/Aotrun/Operations.h"

namespace System::Net
{
class IPAddress final : public Object
{
    KELTO_MANAGED_CLASS(IPAddress, Object)

    static Aotrun::Ref<IPAddress> Parse(String* text);
    // False (and null in address) where Parse would raise.
    static bool TryParse(String* text, Aotrun::Ref<IPAddress>& address);
    // The four bytes, most significant first.
    Aotrun::Ref<Aotrun::Array<uint8_t>> GetAddressBytes();
    Aotrun::Ref<String> ToString() override;
    bool Equals(Aotrun::Ref<Object> other) override;
    int32_t GetHashCode() override;

    // The address in network byte order, as the system's sockets take it.
    uint32_t NetworkOrder() const { return m_Address; }

    KELTO_FIELD(internal, uint32_t, m_Address);
};
} // namespace System::Net
