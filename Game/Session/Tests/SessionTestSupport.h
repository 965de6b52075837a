#pragma once
// The frame tests' helpers: byte arrays both ways, and frames built the way
// the client's send side builds them (header from its words, checksum of the
// plain payload, header and payload masked separately when keyed).

#include "Game/Session/FrameHeader.h"
#include "Game/Session/NetClient.h"
#include "Game/Session/PacketCrc16.h"
#include "Game/Session/PacketScrambler.h"

#include <string>
#include <vector>

namespace SessionTest
{
using Aotrun::Ref;
using Bytes = Aotrun::Array<uint8_t>;

inline Ref<Bytes> ToArray(const std::vector<uint8_t>& bytes)
{
    Ref<Bytes> array = Bytes::New(static_cast<int32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        array[static_cast<int32_t>(i)] = bytes[i];
    return array;
}

inline std::vector<uint8_t> ToVector(const Ref<Bytes>& bytes)
{
    if (!bytes)
        return {};
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

inline Ref<Game::PacketScrambler> KeyedScrambler(const std::u16string& key)
{
    Ref<Game::PacketScrambler> scrambler = Aotrun::New<Game::PacketScrambler>();
    scrambler->Init(System::String::FromUtf16(key.data(), static_cast<int32_t>(key.size())));
    return scrambler;
}

// scrambler null: a plain frame.
inline std::vector<uint8_t> BuildFrame(int32_t type, int32_t id, const std::vector<uint8_t>& payload,
                                       const Ref<Game::PacketScrambler>& scrambler = nullptr)
{
    const int32_t count = static_cast<int32_t>(payload.size());
    Ref<Bytes> body = ToArray(payload);
    Game::FrameHeader header{};
    header.kind = Game::FrameHeader::MakeKind(type, id);
    header.length = static_cast<uint16_t>(Game::FrameHeader::HeaderLength + count);
    header.reserved = 0;
    header.checksum = Game::PacketCrc16::Compute(body, count);
    // The words little-endian, as NetClient::PackHeader lays them out (its
    // own test checks it); made here without a client, whose receive ring
    // would be garbage of 100 KB per frame.
    Ref<Bytes> head = Bytes::New(Game::FrameHeader::HeaderLength);
    const uint64_t packed = header.ToUInt64();
    for (int32_t i = 0; i < Game::FrameHeader::HeaderLength; ++i)
        head[i] = static_cast<uint8_t>(packed >> (8 * i));
    if (scrambler)
    {
        scrambler->Apply(head, Game::FrameHeader::HeaderLength);
        scrambler->Apply(body, count);
    }
    std::vector<uint8_t> frame = ToVector(head);
    const std::vector<uint8_t> rest = ToVector(body);
    frame.insert(frame.end(), rest.begin(), rest.end());
    return frame;
}
} // namespace SessionTest
