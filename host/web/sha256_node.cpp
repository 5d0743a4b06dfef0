// SHA-256 in the WebAssembly build: the digest of the JavaScript host (Node's crypto module),
// which the frame hashes of a headless run under Node use. A page has no synchronous digest and
// writes no frame hashes.

#include <emscripten.h>

#include <array>

#include "files/host_error.h"
#include "sha256.h"

namespace {

// Writes 64 hex digits and a terminating zero to out; returns 0 when there is no digest to use.
EM_JS(int, js_sha256_hex, (const std::uint8_t* data, std::size_t size, char* out), {
    return orbiloSha256Hex(HEAPU8.subarray(data, data + size), out);
});

}  // namespace

namespace host {

std::string sha256_hex(const std::uint8_t* data, std::size_t size)
{
    std::array<char, 65> hex{};
    if (js_sha256_hex(data, size, hex.data()) == 0)
        throw HostError("frame-hashes: this host has no SHA-256 (run the module under Node)");
    return std::string(hex.data(), 64);
}

}  // namespace host
