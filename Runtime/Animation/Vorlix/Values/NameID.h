#pragma once
// Name IDs: every name of the animation runtime (parameters, curve values,
// skeleton nodes, states) is referred to by the CRC-32 of its bytes, the
// reflected polynomial 0xEDB88320 from an all-ones register with the final
// complement (zlib's crc32). The empty name is 0. Pure; any thread; usable in
// constant expressions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorlix
{
namespace detail
{
constexpr std::array<uint32_t, 256> MakeCrc32Table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
inline constexpr std::array<uint32_t, 256> kCrc32Table = MakeCrc32Table();
} // namespace detail

constexpr uint32_t NameID(std::string_view name)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : name)
        crc = detail::kCrc32Table[(crc ^ static_cast<uint8_t>(c)) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

static_assert(NameID("") == 0);
static_assert(NameID("T") == 0xBE047A60u);
} // namespace vorlix
