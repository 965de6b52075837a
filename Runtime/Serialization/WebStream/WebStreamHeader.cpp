/*
 * Parses the header at the front of a web-stream file: a signature, versions, sizes and the table
 * of level offsets. ParseWebStreamHeader keeps no state between calls, so after a request for more
 * data the caller passes the bytes again from the start. HeaderCursor checks each read against a
 * limit, first the end of the bytes received, then the end of the header as the file states it.
 * That switch decides what a short read means: more data needed before it, an invalid header after
 * it.
 */
#include "Runtime/Serialization/WebStream/WebStreamHeader.h"

#include <cstring>

const char kWebStreamCompressedSignature[] = "KeltoWeb";
const char kWebStreamStoredSignature[] = "KeltoRaw";

namespace
{
// Reads fields front to back; a read past the limit fails and leaves the
// cursor where it was.
class HeaderCursor
{
public:
    HeaderCursor(const uint8_t* begin, const uint8_t* limit) : m_Begin(begin), m_At(begin), m_Limit(limit) {}

    bool ReadU32(uint32_t& value)
    {
        // Compares the distance left, so no pointer past the limit is ever formed.
        if (m_Limit - m_At < 4)
            return false;
        // Most significant byte first: 00 02 00 00 gives 131072, whatever the machine's byte
        // order.
        value = (uint32_t(m_At[0]) << 24) | (uint32_t(m_At[1]) << 16) | (uint32_t(m_At[2]) << 8) | uint32_t(m_At[3]);
        m_At += 4;
        return true;
    }
    bool ReadString(std::string& value)
    {
        const void* nul = std::memchr(m_At, 0, static_cast<size_t>(m_Limit - m_At));
        if (!nul)
            return false;
        const uint8_t* stop = static_cast<const uint8_t*>(nul);
        value.assign(reinterpret_cast<const char*>(m_At), static_cast<size_t>(stop - m_At));
        // Steps over the NUL as well, so a three-character string takes four bytes.
        m_At = stop + 1;
        return true;
    }
    size_t Consumed() const { return static_cast<size_t>(m_At - m_Begin); }
    size_t Remaining() const { return static_cast<size_t>(m_Limit - m_At); }
    void SetLimit(const uint8_t* limit) { m_Limit = limit; }

private:
    const uint8_t* m_Begin;
    const uint8_t* m_At;
    const uint8_t* m_Limit;
};

// True while the bytes so far can still be the start of signature (with its NUL).
bool CouldStartWith(const uint8_t* bytes, size_t count, const char* signature)
{
    // Counting the NUL makes 9 bytes. With 3 received only those 3 are compared; with 9 or more, a
    // longer word that merely begins like the signature is refused.
    const size_t length = std::strlen(signature) + 1;
    return std::memcmp(bytes, signature, count < length ? count : length) == 0;
}
} // namespace

uint64_t WebStreamHeader::GetStoredPayloadSize() const
{
    // 1000 complete bytes with a 60-byte header leave 940. The comparison keeps the unsigned
    // subtraction from wrapping when the complete size is 0.
    return completeSize > headerSize ? uint64_t(completeSize) - headerSize : 0;
}

WebStreamHeaderResult ParseWebStreamHeader(const uint8_t* begin, const uint8_t* end, WebStreamHeader& header)
{
    // Cleared first, because a call that ends early may leave other fields already overwritten.
    header.headerComplete = false;
    const size_t available = begin ? static_cast<size_t>(end - begin) : 0;
    if (available == 0)
        return kWebStreamHeaderNeedMoreData;
    // A plain download is told apart at its first bytes, not after searching
    // all of it for a NUL.
    if (!CouldStartWith(begin, available, kWebStreamCompressedSignature) &&
        !CouldStartWith(begin, available, kWebStreamStoredSignature))
        return kWebStreamHeaderInvalid;

    HeaderCursor cursor(begin, end);
    std::string signature;
    if (!cursor.ReadString(signature))
        return kWebStreamHeaderNeedMoreData;
    // The prefix test left only the two signatures, so anything else here is the stored one.
    header.compressed = signature == kWebStreamCompressedSignature;

    if (!cursor.ReadU32(header.streamVersion) || !cursor.ReadString(header.playerVersion) ||
        !cursor.ReadString(header.engineVersion) || !cursor.ReadU32(header.spareSize) ||
        !cursor.ReadU32(header.headerSize))
        return kWebStreamHeaderNeedMoreData;
    // headerSize counts from the first signature byte, so it is compared with all bytes received,
    // not with those left.
    if (header.headerSize > available)
        return kWebStreamHeaderNeedMoreData;
    // Everything else lies inside the header: a field past it means the sizes lie.
    if (header.headerSize < cursor.Consumed())
        return kWebStreamHeaderInvalid;
    cursor.SetLimit(begin + header.headerSize);

    uint32_t levelCount = 0;
    if (!cursor.ReadU32(header.levelsBeforeStreaming) || !cursor.ReadU32(levelCount))
        return kWebStreamHeaderInvalid;
    // More levels required than exist would keep the stream from ever becoming ready.
    if (levelCount < header.levelsBeforeStreaming)
        return kWebStreamHeaderInvalid;
    // Each level takes 8 bytes, so 20 bytes left hold at most 2. Dividing avoids an overflow in
    // levelCount * 8 and stops a false count before the resize allocates for it.
    if (cursor.Remaining() / 8 < levelCount)
        return kWebStreamHeaderInvalid;
    header.levels.resize(levelCount);
    for (auto& level : header.levels)
    {
        // The results can be ignored, as the check above proved that all entries fit.
        cursor.ReadU32(level.first);
        cursor.ReadU32(level.second);
    }

    // Stays 0 for stream versions below 2, which carry no such field.
    header.completeSize = 0;
    if (header.streamVersion >= 2)
    {
        if (!cursor.ReadU32(header.completeSize))
            return kWebStreamHeaderInvalid;
        if (header.completeSize < header.headerSize)
            return kWebStreamHeaderInvalid;
        uint32_t extra = 0;
        // The field must be present but its value is not used. Bytes between it and headerSize are
        // accepted unread.
        if (header.streamVersion > 2 && !cursor.ReadU32(extra))
            return kWebStreamHeaderInvalid;
    }
    header.headerComplete = true;
    return kWebStreamHeaderComplete;
}
