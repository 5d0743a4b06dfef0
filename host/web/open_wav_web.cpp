// The WebAssembly build writes no sound files: the page plays the speaker through Web Audio.

#include "files/host_error.h"
#include "recording.h"

namespace host {

std::unique_ptr<AudioOutput> open_wav(const std::string&)
{
    throw HostError("--record: sound files are recorded by the native build (build/orbilo)");
}

}  // namespace host
