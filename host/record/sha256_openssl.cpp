#include "sha256.h"

#include <openssl/evp.h>

#include <array>

#include "files/host_error.h"

namespace host {

std::string sha256_hex(const std::uint8_t* data, std::size_t size)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw HostError("frame-hashes: SHA-256 failed");
    static constexpr char Hex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // The high four bits come first, so the byte 0x3A gives "3a".
        hex += Hex[digest[i] >> 4];
        hex += Hex[digest[i] & 15];
    }
    return hex;
}

}  // namespace host
