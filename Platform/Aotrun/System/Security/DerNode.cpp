/*
 * Holds one DER node as a private copy of its bytes plus the decoded header, and hands out content
 * or children as fresh arrays. ReadHeader is the one place that parses and bounds-checks a header;
 * the constructor runs it on the caller's bytes and FindChild on each sibling inside the content.
 * The constructor must run first, since the other methods index m_Encoded by the lengths it
 * stored. No child positions are cached, so get_Count and GetItem walk the siblings from the first
 * one on each call.
 */
#include "Platform/Aotrun/System/Security/DerNode.h"

#include "Platform/Aotrun/ClassBuilder.h"
#include "Platform/Aotrun/Exception.h"
#include "Platform/Aotrun/Operations.h"

#include <openssl/asn1.h>

#include <cstring>

namespace System::Security
{
namespace
{
struct Header
{
    int32_t headerLength;
    int32_t contentLength;
    int32_t tag;
    bool constructed;
};

// The header of the node at data; FormatException when it is malformed, of
// indefinite length or runs past size.
Header ReadHeader(const uint8_t* data, int32_t size)
{
    // ASN1_get_object moves this pointer past the tag and length bytes, so its distance from data
    // is the header length.
    const unsigned char* cursor = data;
    long length = 0;
    int tag = 0;
    int tagClass = 0;
    const int result = ASN1_get_object(&cursor, &length, &tag, &tagClass, size);
    // OpenSSL sets bit 0x80 on failure, so this comes before length and tag are used.
    if (result & 0x80)
        Aotrun::Raise<FormatException>("The DER encoding is malformed or truncated.");
    // 0x20 marks a constructed node and 1 an indefinite length, hence 0x21.
    if (result == 0x21)
        Aotrun::Raise<FormatException>("A DER encoding has no indefinite lengths.");
    const int32_t headerLength = int32_t(cursor - data);
    if (length < 0 || length > size - headerLength)
        Aotrun::Raise<FormatException>("The DER encoding is truncated.");
    return {headerLength, int32_t(length), tag, (result & V_ASN1_CONSTRUCTED) != 0};
}
} // namespace

void DerNode::ctor(Bytes* encoded)
{
    if (encoded == nullptr)
        Aotrun::RaiseArgumentNull("encoded");
    const Header header = ReadHeader(encoded->Data(), encoded->Length());
    // Sized by the node, not by the input: 04 02 AA BB FF has header 2 and content 2, so four
    // bytes are kept.
    m_Encoded = Bytes::New(header.headerLength + header.contentLength);
    std::memcpy(m_Encoded->Data(), encoded->Data(), size_t(m_Encoded->Length()));
    m_HeaderLength = header.headerLength;
    m_ContentLength = header.contentLength;
    m_Tag = header.tag;
    m_Constructed = header.constructed;
}

int32_t DerNode::get_Tag() { return m_Tag; }

bool DerNode::get_IsConstructed() { return m_Constructed; }

Aotrun::Ref<DerNode::Bytes> DerNode::GetValue()
{
    Aotrun::Ref<Bytes> content = Bytes::New(m_ContentLength);
    std::memcpy(content->Data(), m_Encoded->Data() + m_HeaderLength, size_t(m_ContentLength));
    return content;
}

bool DerNode::FindChild(int32_t index, int32_t& start, int32_t& length)
{
    if (!m_Constructed)
        Aotrun::Raise<InvalidOperationException>("A primitive DER node has no children.");
    const uint8_t* content = m_Encoded->Data() + m_HeaderLength;
    int32_t offset = 0;
    for (int32_t i = 0; offset < m_ContentLength; ++i)
    {
        // Bounded by what is left of the parent, so a child can't reach past it. Siblings after
        // the wanted one stay unparsed.
        const Header child = ReadHeader(content + offset, m_ContentLength - offset);
        if (i == index)
        {
            // Counted from the start of m_Encoded: in 30 06 02 01 05 02 01 07, child 1 has offset
            // 3, so start is 5 and length 3.
            start = m_HeaderLength + offset;
            length = child.headerLength + child.contentLength;
            return true;
        }
        offset += child.headerLength + child.contentLength;
    }
    return false;
}

int32_t DerNode::get_Count()
{
    int32_t count = 0;
    int32_t start = 0;
    int32_t length = 0;
    // count doubles as the next index to probe; each probe rescans, so the work grows with the
    // square of the count.
    while (FindChild(count, start, length))
        ++count;
    return count;
}

Aotrun::Ref<DerNode> DerNode::GetItem(int32_t index)
{
    int32_t start = 0;
    int32_t length = 0;
    if (index < 0 || !FindChild(index, start, length))
        Aotrun::Raise<ArgumentOutOfRangeException>("The DER node has no child at that index.");
    Aotrun::Ref<Bytes> bytes = Bytes::New(length);
    std::memcpy(bytes->Data(), m_Encoded->Data() + start, size_t(length));
    return Aotrun::New<DerNode>(bytes.Get());
}
} // namespace System::Security

using System::Security::DerNode;

KELTO_REGISTER_CLASS(System::Security::DerNode, "mscorlib", "System.Security", "DerNode")
{
    c.template Constructor<&DerNode::ctor>();
    KELTO_LIBRARY_METHOD(GetValue);
    KELTO_LIBRARY_METHOD(GetItem);
    KELTO_LIBRARY_METHOD(get_Count);
    KELTO_LIBRARY_METHOD(get_Tag);
}
