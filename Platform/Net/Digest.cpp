/*
 * Computes MD5 digests with a single OpenSSL EVP call, so no context is kept between calls.
 */
#include "Platform/Net/Digest.h"

#include <openssl/evp.h>

#include <cstring>

namespace Net
{
bool ComputeMd5(const void* data, size_t length, uint8_t out[kMd5DigestLength])
{
    static const unsigned char kNoBytes = 0;
    unsigned int written = 0;
    // Null data is swapped for a valid address.
    if (EVP_Digest(data ? data : &kNoBytes, length, out, &written, EVP_md5(), nullptr) == 1 &&
        written == kMd5DigestLength)
        return true;
    std::memset(out, 0, kMd5DigestLength);
    return false;
}
} // namespace Net
