#pragma once
// System.Net.IPEndPoint: an IPv4 address and a port. The constructor raises
// ArgumentNullException for a null address and ArgumentOutOfRangeException
// for a port outside 0-65535. ToString is "a.b.c.d:port". Thread: any
// (immutable).

#include "Platform/Aotrun/System/Net/IPAddress.h"

namespace System::Net
{
class IPEndPoint final : public Object
{
    KELTO_MANAGED_CLASS(IPEndPoint, Object)

    KELTO_CONSTANT(public, int32_t, MinPort, 0);
    KELTO_CONSTANT(public, int32_t, MaxPort, 65535);

    void ctor(IPAddress* address, int32_t port);

    Aotrun::Ref<IPAddress> get_Address() { return m_Address; }
    int32_t get_Port() { return m_Port; }
    Aotrun::Ref<String> ToString() override;
    bool Equals(Aotrun::Ref<Object> other) override;
    int32_t GetHashCode() override;

    KELTO_FIELD(internal, Aotrun::Ref<IPAddress>, m_Address);
    KELTO_FIELD(internal, int32_t, m_Port);
};
} // namespace System::Net
