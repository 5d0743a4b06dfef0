#include "screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "files/host_error.h"
#include "files/output_file.h"
#include "png/picture_files.h"

namespace host {

namespace {

// A name in the current folder that no file has yet: NAME-YYYYMMDD-HHMMSS[-N].png. A folder
// that cannot be searched, or is gone, gives the first name: writing it then says why.
std::string screenshot_name(const std::string& name)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string stem = name + "-" + stamp;
    std::string path = stem + ".png";
    struct stat existing {};
    for (int n = 2; n < 1000 && ::lstat(path.c_str(), &existing) == 0; ++n)
        path = stem + "-" + std::to_string(n) + ".png";
    return path;
}

}  // namespace

std::string save_screenshot(const std::string& name, const pc::Picture& picture)
{
    if (picture.width == 0)
        return {};
    const std::string path = screenshot_name(name);
    try {
        OutputFile file(path, "screenshot");
        write_picture_png(file, picture);
    } catch (const HostError& error) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), error.what());
        return "no screenshot: " + std::string(error.what());
    }
    std::string where = path;
    if (char* folder = ::getcwd(nullptr, 0)) {
        where = std::string(folder) + (std::string_view(folder) == "/" ? "" : "/") + path;
        std::free(folder);
    }
    std::fprintf(stderr, "%s: screenshot saved to %s (%d x %d)\n", name.c_str(), where.c_str(), picture.width,
                 picture.height);
    return "screenshot saved to " + where;
}

}  // namespace host
