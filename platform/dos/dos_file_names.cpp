// The files of a translated DOS C program, by the names DOS gave them: "DATA\LEVEL1.MAP",
// "C:PIC.RAW" and "Pic.Raw" all reach data/level1.map and pic.raw in the host's folders. DOS
// matched names whatever their case and separated folders with backslashes; a program of the
// time wrote its names in capitals, while the files it came with, copied to a host, often are in
// lower case. The program's current folder stands for the current folder of every drive, and a
// name from a drive's root (\DATA\X) for one in the current folder.

#include "orbilo/dos_c.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <string_view>

namespace dos_library {
namespace {

bool same_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// The entry of folder whose name is part, whatever its case: the exact name first, then the one
// that matches alone (with several that differ only in case, none is chosen: part stays as it is).
std::string entry_of(const std::string& folder, std::string_view part)
{
    std::string exact = folder.empty() ? std::string(part) : folder + "/" + std::string(part);
    if (part == "." || part == ".." || exists(exact))
        return exact;
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr)
        return exact;
    std::string found;
    int matches = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (same_ignoring_case(entry->d_name, part)) {
            found = entry->d_name;
            ++matches;
        }
    }
    ::closedir(listing);
    if (matches != 1)
        return exact;
    return folder.empty() ? found : folder + "/" + found;
}

}  // namespace

std::string host_path_of_dos_name(const char* name)
{
    std::string_view rest(name);
    if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0])) != 0)
        rest.remove_prefix(2);  // a drive: all of them are the current folder
    std::string path;
    bool first = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\\/");
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (part.empty())
            continue;  // the root's separator, or two in a row
        path = first ? entry_of("", part) : entry_of(path, part);
        first = false;
    }
    return path;  // empty for an empty name, which no file has
}

FILE* fopen(const char* name, const char* mode)
{
    // The DOS libraries' "t" (text) is the host's default; "b" it ignores already.
    std::string host_mode;
    for (const char* c = mode; *c != '\0'; ++c)
        if (*c != 't')
            host_mode += *c;
    return std::fopen(host_path_of_dos_name(name).c_str(), host_mode.c_str());
}

int16_t remove(const char* name) { return static_cast<int16_t>(std::remove(host_path_of_dos_name(name).c_str())); }

int16_t rename(const char* from, const char* to)
{
    return static_cast<int16_t>(std::rename(host_path_of_dos_name(from).c_str(), host_path_of_dos_name(to).c_str()));
}

int16_t access(const char* name, int16_t mode)
{
    // DOS knew existence (0), writing (2) and reading (4); every file could be read.
    const int wanted = (mode & 2) != 0 ? W_OK : F_OK;
    return static_cast<int16_t>(::access(host_path_of_dos_name(name).c_str(), wanted));
}

}  // namespace dos_library
