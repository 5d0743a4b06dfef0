#include "picture_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "host_error.h"
#include "png_writer.h"

namespace host {

void write_picture_png(const std::string& path, const pc::Picture& picture)
{
    const PixelAspect aspect{picture.aspect_x, picture.aspect_y};
    if (picture.indexed())
        write_png_indexed(path, picture.width, picture.height, picture.indexes.data(), picture.palette, aspect);
    else
        write_png_rgb(path, picture.width, picture.height, picture.rgb.data(), aspect);
}

void check_writable(const std::string& path, const std::string& what)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code error;
    if (fs::is_directory(target, error))
        throw HostError(what + ": cannot write " + path + ": Is a directory");
    if (!fs::is_directory(directory, error))
        throw HostError(what + ": cannot write " + path + ": No such directory");
    if (::access(directory.c_str(), W_OK) != 0)
        throw HostError(what + ": cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace host
