#include "Platform/Net/Digest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
std::string Md5Hex(const std::string& text)
{
    uint8_t digest[Net::kMd5DigestLength];
    EXPECT_TRUE(Net::ComputeMd5(text.data(), text.size(), digest));
    std::string hex;
    char pair[3];
    for (uint8_t byte : digest)
    {
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        hex += pair;
    }
    return hex;
}
} // namespace

// The test suite of RFC 1321, appendix A.5.
TEST(Digest, Md5MatchesThePublishedVectors)
{
    const struct
    {
        const char* text;
        const char* digest;
    } kVectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& vector : kVectors)
        EXPECT_EQ(Md5Hex(vector.text), vector.digest) << '"' << vector.text << '"';
}

TEST(Digest, Md5OfNoBytesAcceptsANullPointer)
{
    uint8_t digest[Net::kMd5DigestLength];
    ASSERT_TRUE(Net::ComputeMd5(nullptr, 0, digest));
    EXPECT_EQ(digest[0], 0xd4);
    EXPECT_EQ(digest[15], 0x7e);
}
