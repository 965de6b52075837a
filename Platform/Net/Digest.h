#pragma once
// Message digests of byte ranges. Thread-safe (no shared state).

#include <cstddef>
#include <cstdint>

namespace Net
{
constexpr size_t kMd5DigestLength = 16;

// The MD5 digest (RFC 1321) of length bytes at data into out. data may be
// null when length is 0. false only when the crypto library fails (out is
// zeroed then).
bool ComputeMd5(const void* data, size_t length, uint8_t out[kMd5DigestLength]);
} // namespace Net
