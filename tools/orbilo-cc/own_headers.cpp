#include "own_headers.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include <clang/Basic/FileManager.h>
#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/FrontendAction.h>
#include <clang/Lex/PPCallbacks.h>
#include <clang/Lex/Preprocessor.h>
#include <clang/Tooling/Tooling.h>
#include <llvm/Support/MemoryBuffer.h>
#include <llvm/Support/Path.h>

namespace orbilo_cc {
namespace {

// DOS found `#include "..\GFX.H"` in a folder holding gfx.h: names there had no case, and '\'
// was the separator. A name the host does not have is looked for that way, one part of the path
// at a time (of several names that differ only in case, the first in order is taken, so that the
// choice is the same on every run).
class DosNames : public llvm::vfs::ProxyFileSystem {
public:
    explicit DosNames(llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> host) : ProxyFileSystem(std::move(host)) {}

    llvm::ErrorOr<llvm::vfs::Status> status(const llvm::Twine& path) override
    {
        llvm::ErrorOr<llvm::vfs::Status> found = ProxyFileSystem::status(path);
        if (found)
            return found;
        const std::optional<std::string> dos = found_as_dos(path.str());
        return dos ? ProxyFileSystem::status(*dos) : found;
    }

    llvm::ErrorOr<std::unique_ptr<llvm::vfs::File>> openFileForRead(const llvm::Twine& path) override
    {
        llvm::ErrorOr<std::unique_ptr<llvm::vfs::File>> found = ProxyFileSystem::openFileForRead(path);
        if (found)
            return found;
        const std::optional<std::string> dos = found_as_dos(path.str());
        return dos ? ProxyFileSystem::openFileForRead(*dos) : std::move(found);
    }

    // The host's name of a file found under a DOS spelling, or the name itself.
    std::string host_name(const std::string& name) const
    {
        const auto found = found_.find(name);
        return found == found_.end() ? name : found->second;
    }

    std::vector<std::string> host_names() const
    {
        std::vector<std::string> names;
        for (const auto& [dos, host] : found_)
            names.push_back(host);
        return names;
    }

private:
    std::optional<std::string> found_as_dos(const std::string& name)
    {
        if (const auto known = found_.find(name); known != found_.end())
            return known->second;
        std::string slashed = name;
        std::replace(slashed.begin(), slashed.end(), '\\', '/');
        llvm::SmallString<256> full(slashed);
        llvm::sys::path::remove_dots(full, /*remove_dot_dot=*/true);
        llvm::SmallString<256> at(llvm::sys::path::root_path(full));
        const llvm::StringRef relative = llvm::sys::path::relative_path(full);
        for (auto part = llvm::sys::path::begin(relative), end = llvm::sys::path::end(relative); part != end; ++part) {
            llvm::SmallString<256> exact(at);
            llvm::sys::path::append(exact, *part);
            if (ProxyFileSystem::status(exact)) {
                at = exact;
                continue;
            }
            std::string match;
            std::error_code failed;
            for (llvm::vfs::directory_iterator entry = ProxyFileSystem::dir_begin(at.empty() ? llvm::StringRef(".") : at.str(), failed), last;
                 !failed && entry != last; entry.increment(failed)) {
                const llvm::StringRef leaf = llvm::sys::path::filename(entry->path());
                if (leaf.equals_insensitive(*part) && (match.empty() || leaf < match))
                    match = leaf.str();
            }
            if (match.empty())
                return std::nullopt;
            llvm::sys::path::append(at, match);
        }
        if (at.str() == name)
            return std::nullopt;
        found_[name] = at.str().str();
        return at.str().str();
    }

    std::map<std::string, std::string> found_;
};

llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> with_source(llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> files,
                                                            const std::string& path, const std::string& code)
{
    auto overlay = llvm::makeIntrusiveRefCnt<llvm::vfs::OverlayFileSystem>(std::move(files));
    auto memory = llvm::makeIntrusiveRefCnt<llvm::vfs::InMemoryFileSystem>();
    overlay->pushOverlay(memory);
    memory->addFile(path, 0, llvm::MemoryBuffer::getMemBufferCopy(code, path));
    return overlay;
}

// One #include of a header of the program's own, in the file that has it.
struct OwnInclude {
    unsigned line_begin = 0;  // the directive's line
    unsigned line_end = 0;    // its end: the new line, or the end of the file
    clang::FileID header;     // the header's text as the preprocessor entered it here, if it did
    bool kept_out = false;    // its include guard, or #pragma once, kept it out
};
using OwnIncludes = std::map<clang::FileID, std::vector<OwnInclude>>;

class FindOwnHeaders : public clang::PPCallbacks {
public:
    FindOwnHeaders(const clang::SourceManager& sources, OwnIncludes& includes) : sources_(sources), includes_(includes) {}

    void InclusionDirective(clang::SourceLocation hash, const clang::Token&, llvm::StringRef, bool,
                            clang::CharSourceRange name, const clang::FileEntry* file, llvm::StringRef, llvm::StringRef,
                            const clang::Module*, clang::SrcMgr::CharacteristicKind kind) override
    {
        pending_.reset();
        // The library's headers are the parser's own (system folders); a header found in the
        // source's folder or an -I folder is the program's.
        if (file == nullptr || kind != clang::SrcMgr::C_User || hash.isMacroID())
            return;
        const auto [in, offset] = sources_.getDecomposedLoc(hash);
        const llvm::StringRef text = sources_.getBufferData(in);
        unsigned begin = offset;
        while (begin > 0 && text[begin - 1] != '\n')
            --begin;
        unsigned end = name.getEnd().isFileID() ? sources_.getFileOffset(name.getEnd()) : offset;
        while (end < text.size() && text[end] != '\n')
            ++end;
        includes_[in].push_back({begin, end, {}});
        pending_ = in;
    }

    void FileChanged(clang::SourceLocation at, FileChangeReason reason, clang::SrcMgr::CharacteristicKind,
                     clang::FileID) override
    {
        if (reason != EnterFile || !pending_)
            return;
        const clang::FileID entered = sources_.getFileID(at);
        const auto [from, offset] = sources_.getDecomposedLoc(sources_.getIncludeLoc(entered));
        OwnInclude& include = includes_[*pending_].back();
        if (from == *pending_ && offset >= include.line_begin && offset <= include.line_end)
            include.header = entered;
        pending_.reset();
    }

    void FileSkipped(const clang::FileEntryRef&, const clang::Token&, clang::SrcMgr::CharacteristicKind) override
    {
        if (pending_)
            includes_[*pending_].back().kept_out = true;
        pending_.reset();
    }

private:
    const clang::SourceManager& sources_;
    OwnIncludes& includes_;
    std::optional<clang::FileID> pending_;
};

class InlineOwnHeaders : public clang::PreprocessorFrontendAction {
public:
    InlineOwnHeaders(const DosNames& names, const std::string& path, SourceWithHeaders& result)
        : names_(names), path_(path), result_(result)
    {}

protected:
    void ExecuteAction() override
    {
        clang::Preprocessor& preprocessor = getCompilerInstance().getPreprocessor();
        OwnIncludes includes;
        preprocessor.addPPCallbacks(std::make_unique<FindOwnHeaders>(getCompilerInstance().getSourceManager(), includes));
        preprocessor.IgnorePragmas();
        preprocessor.EnterMainSourceFile();
        clang::Token token;
        do
            preprocessor.Lex(token);
        while (token.isNot(clang::tok::eof));
        const clang::SourceManager& sources = getCompilerInstance().getSourceManager();
        result_.text = text_of(sources, includes, sources.getMainFileID(), path_);
    }

private:
    // The file's text with each header it took in place of its #include, the lines after
    // numbered again as the file's own.
    std::string text_of(const clang::SourceManager& sources, const OwnIncludes& includes, clang::FileID file,
                        const std::string& name)
    {
        const llvm::StringRef text = sources.getBufferData(file);
        const auto found = includes.find(file);
        if (found == includes.end())
            return text.str();
        std::string out;
        unsigned at = 0;
        for (const OwnInclude& include : found->second) {
            out += text.substr(at, include.line_begin - at).str();
            const llvm::StringRef directive = text.substr(include.line_begin, include.line_end - include.line_begin);
            if (include.header.isValid()) {
                const clang::FileEntry* entry = sources.getFileEntryForID(include.header);
                std::string header = names_.host_name(entry->getName().str());
                if (header.compare(0, 2, "./") == 0)
                    header.erase(0, 2);
                std::string inner = text_of(sources, includes, include.header, header);
                if (!inner.empty() && inner.back() != '\n')
                    inner += '\n';
                const std::string real = entry->tryGetRealPathName().str();
                if (std::find(result_.headers.begin(), result_.headers.end(), real.empty() ? header : real) == result_.headers.end())
                    result_.headers.push_back(real.empty() ? header : real);
                const std::size_t next_line = 2 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + include.line_end, '\n'));
                out += "#line 1 " + quoted_file_name(header) + "\n" + inner + "#line " + std::to_string(next_line) + " " +
                       quoted_file_name(name);
            } else if (include.kept_out) {
                out += std::string(static_cast<std::size_t>(std::count(directive.begin(), directive.end(), '\n')), '\n');
            } else {
                out += directive.str();  // not read, for an error the translation's parse reports again
            }
            at = include.line_end;
        }
        return out + text.substr(at).str();
    }

    const DosNames& names_;
    std::string path_;
    SourceWithHeaders& result_;
};

}  // namespace

std::string quoted_file_name(const std::string& name)
{
    std::string out = "\"";
    for (const char c : name) {
        if (c == '\\' || c == '"')
            out += '\\';
        if (c == '\n')
            continue;
        out += c;
    }
    return out + "\"";
}

llvm::IntrusiveRefCntPtr<llvm::vfs::FileSystem> dos_file_system(const std::string& path, const std::string& code)
{
    return with_source(llvm::makeIntrusiveRefCnt<DosNames>(llvm::vfs::getRealFileSystem()), path, code);
}

SourceWithHeaders with_own_headers(const std::string& path, const std::string& code, const std::vector<std::string>& args)
{
    SourceWithHeaders result;
    auto names = llvm::makeIntrusiveRefCnt<DosNames>(llvm::vfs::getRealFileSystem());
    std::vector<std::string> command = {"orbilo-cc", "-fsyntax-only"};
    command.insert(command.end(), args.begin(), args.end());
    command.push_back(path);
    // The parser looks for a header's own #include "..." in the folder of the name it opened the
    // header by: a header found under a DOS spelling (`..\inc\gfx.h`) is opened by its host name
    // first, and the pass runs again while it finds more of them.
    for (std::size_t known = 0, round = 0; round < 16; ++round) {
        result = {};
        result.text = code;
        llvm::IntrusiveRefCntPtr<clang::FileManager> files(
            new clang::FileManager(clang::FileSystemOptions(), with_source(names, path, code)));
        for (const std::string& host : names->host_names())
            (void)files->getOptionalFileRef(host);
        // Its messages are the translation's parse's to give, which meets the same text.
        clang::IgnoringDiagConsumer quiet;
        clang::tooling::ToolInvocation invocation(command, std::make_unique<InlineOwnHeaders>(*names, path, result),
                                                  files.get());
        invocation.setDiagnosticConsumer(&quiet);
        invocation.run();
        if (names->host_names().size() == known)
            break;
        known = names->host_names().size();
    }
    return result;
}

}  // namespace orbilo_cc
