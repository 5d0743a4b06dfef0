#pragma once
// SHA-256 of a block of bytes, as 64 lower-case hex digits: OpenSSL's in the native builds, the
// JavaScript host's in the WebAssembly build (sha256_openssl.cpp, host/web/sha256_node.cpp).
// Throws HostError when the digest cannot be made.

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

std::string sha256_hex(const std::uint8_t* data, std::size_t size);

}  // namespace host
