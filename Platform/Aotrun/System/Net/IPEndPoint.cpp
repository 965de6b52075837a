// System.Net.IPEndPoint.
#include "Platform/Aotrun/System/Net/IPEndPoint.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/String.h"

namespace System::Net
{
// Pairs an address with a port and checks both once, on construction, so that ToString, Equals and
// GetHashCode can use m_Address without a null test.
void IPEndPoint::ctor(IPAddress* address, int32_t port)
{
    if (address == nullptr)
        Aotrun::RaiseArgumentNull("address");
    if (port < MinPort || port > MaxPort)
        Aotrun::RaiseArgumentOutOfRange("port", "Specified argument was out of the range of valid values.");
    m_Address = address;
    m_Port = port;
}

Aotrun::Ref<String> IPEndPoint::ToString()
{
    return String::New(m_Address->ToString()->ToUtf8() + ":" + std::to_string(m_Port));
}

bool IPEndPoint::Equals(Aotrun::Ref<Object> other)
{
    Aotrun::Ref<IPEndPoint> point = Aotrun::As<IPEndPoint>(other);
    return point && point->m_Port == m_Port && m_Address->Equals(point->m_Address);
}

// Mixes the same two values that Equals compares, so equal end points hash alike. The port, at
// most 65535, changes only the low 16 bits.
int32_t IPEndPoint::GetHashCode() { return m_Address->GetHashCode() ^ m_Port; }
} // namespace System::Net

KELTO_REGISTER_CLASS(System::Net::IPEndPoint, "mscorlib", "System.Net", "IPEndPoint")
{
    c.Sealed();
    KELTO_LIBRARY_METHOD(get_Address);
    KELTO_LIBRARY_METHOD(get_Port);
}
