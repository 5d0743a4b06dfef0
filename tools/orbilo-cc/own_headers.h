#pragma once
// The program's own headers (`#include "gfx.h"`), read as the DOS compiler read them: found as a
// DOS user spelled them (`..\GFX.H` on a host whose names have case and '/' for a separator), and
// taken into the source where each was included, between #line markers that keep their names and
// lines. The translation then sees one text, exactly what the preprocessor saw in this source, so a
// header is translated the same wherever the same macros reach it, and a message about a line of
// a header names the header.

#include <string>
#include <vector>

#include <llvm/ADT/IntrusiveRefCntPtr.h>
#include <llvm/Support/VirtualFileSystem.h>

namespace orbilo_cc {

// The host's files, with DOS spellings of names found (case ignored, '\' a separator), and the
// source's text (code) at path.
llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> dos_file_system(const std::string& path, const std::string& code);

struct SourceWithHeaders {
    std::string text;                  // the source with its own headers in place
    std::vector<std::string> headers;  // the files of those headers, as found on the host
};

// The preprocessor's pass over code (the source at path, parsed with args): which of the files it
// entered are the program's own (found in the user's folders, not the library's) and where. What
// it cannot find stays an #include, for the translation's parse to report where it stands.
SourceWithHeaders with_own_headers(const std::string& path, const std::string& code, const std::vector<std::string>& args);

// A file name as a C string literal, for a #line directive.
std::string quoted_file_name(const std::string& name);

}  // namespace orbilo_cc
