#pragma once
// System.Security.DerNode: one node of a DER encoding (tag, length,
// content), read with OpenSSL's ASN.1 parser. The constructor checks the
// node's header and that its content lies within the bytes (FormatException
// otherwise, so a truncated encoding is refused before anything is
// returned); GetItem parses the content of a constructed node into children
// on demand. Reached by name: the constructor taking a byte array,
// GetValue and GetItem are registered for reflection.
// Thread: any (one node at a time).

#include "Platform/Aotrun/Array.h"

#include <cstdint>

namespace System::Security
{
class DerNode : public Object
{
    KELTO_MANAGED_CLASS(DerNode, Object)

    using Bytes = Aotrun::ArrayOf<uint8_t>;

    // The node's bytes, header included; trailing bytes after it are ignored.
    void ctor(Bytes* encoded);

    // The tag number (universal class: 2 integer, 3 bit string, 16 sequence).
    int32_t get_Tag();
    bool get_IsConstructed();
    // A copy of the content bytes.
    Aotrun::Ref<Bytes> GetValue();
    // The children of a constructed node; raises InvalidOperationException
    // for a primitive one and FormatException for malformed content.
    int32_t get_Count();
    // Child index; ArgumentOutOfRangeException beyond the children.
    Aotrun::Ref<DerNode> GetItem(int32_t index);

    KELTO_FIELD(internal, Aotrun::Ref<Bytes>, m_Encoded);
    KELTO_FIELD(internal, int32_t, m_HeaderLength);
    KELTO_FIELD(internal, int32_t, m_ContentLength);
    KELTO_FIELD(internal, int32_t, m_Tag);
    KELTO_FIELD(internal, bool, m_Constructed);

private:
    // The start of child index within the content, and its full length;
    // false when the content holds no such child.
    bool FindChild(int32_t index, int32_t& start, int32_t& length);
};
} // namespace System::Security
