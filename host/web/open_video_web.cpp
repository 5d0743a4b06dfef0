// The WebAssembly build records no video: its check of the options refuses --record first
// (web_front_end.cpp), so this only answers should that ever be bypassed.

#include "files/host_error.h"
#include "recording.h"

namespace host {

std::unique_ptr<VideoWriter> open_video(const RunOptions&, FrameRate, AudioOutput**)
{
    throw HostError("--record: video is recorded by the native build (build/orbilo)");
}

std::unique_ptr<AudioOutput> open_wav(const std::string&)
{
    throw HostError("--record: sound files are recorded by the native build (build/orbilo)");
}

}  // namespace host
