// System.Net.IPAddress over the C library's address parser.
#include "Platform/Aotrun/System/Net/IPAddress.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/String.h"

#include <arpa/inet.h>
#include <string>

namespace System::Net
{
// Turns dotted IPv4 text into an immutable address object and back into bytes or text. Parse rests
// on TryParse, which does the reading and reports failure as false, and Parse turns that into
// exceptions. The address stays in network byte order as inet_pton delivers it, so the byte and
// text forms first convert it with ntohl.
bool IPAddress::TryParse(String* text, Aotrun::Ref<IPAddress>& address)
{
    address = nullptr;
    if (text == nullptr)
        return false;
    // inet_pton takes exactly four decimal parts: no name, no shorthand.
    const std::string utf8 = text->ToUtf8();
    in_addr parsed{};
    if (utf8.find('\0') != std::string::npos || inet_pton(AF_INET, utf8.c_str(), &parsed) != 1)
        return false;
    address = Aotrun::New<IPAddress>();
    address->m_Address = parsed.s_addr;
    return true;
}

Aotrun::Ref<IPAddress> IPAddress::Parse(String* text)
{
    if (text == nullptr)
        Aotrun::RaiseArgumentNull("ipString");
    Aotrun::Ref<IPAddress> address;
    if (!TryParse(text, address))
        Aotrun::Raise<FormatException>("An invalid IP address was specified.");
    return address;
}

Aotrun::Ref<Aotrun::Array<uint8_t>> IPAddress::GetAddressBytes()
{
    Aotrun::Ref<Aotrun::Array<uint8_t>> bytes = Aotrun::Array<uint8_t>::New(4);
    const uint32_t host = ntohl(m_Address);
    for (int32_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(host >> (24 - 8 * i));
    return bytes;
}

Aotrun::Ref<String> IPAddress::ToString()
{
    const uint32_t host = ntohl(m_Address);
    const std::string text = std::to_string(host >> 24) + "." + std::to_string((host >> 16) & 0xFF) + "." +
                             std::to_string((host >> 8) & 0xFF) + "." + std::to_string(host & 0xFF);
    return String::New(text);
}

bool IPAddress::Equals(Aotrun::Ref<Object> other)
{
    Aotrun::Ref<IPAddress> address = Aotrun::As<IPAddress>(other);
    return address && address->m_Address == m_Address;
}

int32_t IPAddress::GetHashCode() { return static_cast<int32_t>(m_Address); }
} // namespace System::Net

KELTO_REGISTER_CLASS(System::Net::IPAddress, "mscorlib", "System.Net", "IPAddress")
{
    c.Sealed();
    c.Method<static_cast<Aotrun::Ref<System::Net::IPAddress> (*)(System::String*)>(&System::Net::IPAddress::Parse)>("Parse");
    KELTO_LIBRARY_METHOD(GetAddressBytes);
}
