#pragma once
// The --record files a module of the WebAssembly build writes. A page's module writes none
// (open_video_web.cpp); the GIF module, loaded by the page only to render a download, writes
// GIFs with the native build's own writer (open_video_web_gif.cpp).

#include "options/options.h"

namespace host {

// Throws a HostError for a --record this module does not write.
void check_web_video_options(const RunOptions& options);

}  // namespace host
