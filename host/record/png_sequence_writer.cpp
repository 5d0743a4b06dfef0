#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "files/file_sequence.h"
#include "files/host_error.h"
#include "files/output_file.h"
#include "png/picture_files.h"
#include "video_writer.h"

namespace host {

namespace {

[[noreturn]] void bad_pattern(const std::string& pattern, const std::string& why)
{
    throw HostError("--record: '" + pattern + "': " + why +
                    " (a PNG sequence needs one frame number such as %05d, for example frames/f%05d.png)");
}

// A missing folder for the numbered files is said before the run, in words that name it: a
// recording of numbered files wants a folder of its own, and it is not made behind the user's
// back (a mistyped path would become a tree of files somewhere).
void check_folder(const std::string& first_name)
{
    const std::size_t slash = first_name.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return;
    const std::string folder = first_name.substr(0, slash);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 && errno == ENOENT)
        throw HostError("record: cannot write " + first_name + ": there is no folder " + folder + " (make it first)");
}

// The folder and the name of a path, split at its last slash.
std::pair<std::string, std::string> folder_and_name(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

}  // namespace

// The pattern is read here, never handed to a printf-style formatter: only %d, %0Nd and %% mean
// anything, and every other use of % is refused.
std::string PngSequenceWriter::name_for(const std::string& pattern, std::int64_t number)
{
    std::string name;
    bool numbered = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            name += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            name += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::size_t width = 0;
        if (j < pattern.size() && pattern[j] == '0') {
            ++j;
            if (j >= pattern.size() || pattern[j] < '1' || pattern[j] > '9')
                bad_pattern(pattern, "the width after %0 must be 1 to 9");
            width = static_cast<std::size_t>(pattern[j] - '0');
            ++j;
        }
        if (j >= pattern.size() || pattern[j] != 'd')
            bad_pattern(pattern, "only %d, %0Nd and %% may follow a percent sign");
        if (numbered)
            bad_pattern(pattern, "there is more than one frame number");
        numbered = true;
        const std::string digits = std::to_string(number);
        if (digits.size() < width)
            name.append(width - digits.size(), '0');
        name += digits;
        i = j;
    }
    if (!numbered)
        bad_pattern(pattern, "there is no frame number");
    return name;
}

// Whether name is name_for(pattern, k) for some frame k. The text before and after the number
// is what the names of frames 0 and 999999999 share at their ends: their numbers differ in the
// first digit and in the last, whatever surrounds them, and no width exceeds nine digits.
bool PngSequenceWriter::names_a_frame(const std::string& pattern, const std::string& name)
{
    const std::string low = name_for(pattern, 0);
    const std::string high = name_for(pattern, 999'999'999);
    std::size_t before = 0;
    while (low[before] == high[before])
        ++before;
    std::size_t after = 0;
    while (low[low.size() - 1 - after] == high[high.size() - 1 - after])
        ++after;
    const std::size_t width = low.size() - before - after;  // the padded width, at least one digit
    if (name.size() < before + after + width || name.compare(0, before, low, 0, before) != 0 ||
        name.compare(name.size() - after, after, low, low.size() - after, after) != 0)
        return false;
    const std::string digits = name.substr(before, name.size() - before - after);
    if (digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // Padding gives the width exactly; a longer number never starts with a zero.
    return digits.size() == width || digits.front() != '0';
}

// Refuses another output that is one of the numbered files of a PNG sequence, which one of the
// two would overwrite. Folders are compared resolved (./f, links), and names by the pattern.
void PngSequenceWriter::check_outside(const std::string& pattern, const std::vector<NamedOutput>& outputs)
{
    const auto [pattern_folder, pattern_name] = folder_and_name(pattern);
    const bool number_in_name =
        pattern_name.find('%') != std::string::npos && pattern_folder.find('%') == std::string::npos;
    const std::string folder = number_in_name ? resolved_path(pattern_folder) : std::string();
    for (const NamedOutput& output : outputs) {
        if (output.option == "--record" || output.path == "-")
            continue;
        bool frame = false;
        if (number_in_name) {
            const auto [other_folder, other_name] = folder_and_name(resolved_path(output.path));
            frame = resolved_path(other_folder) == folder && names_a_frame(pattern_name, other_name);
        } else {
            frame = names_a_frame(pattern, output.path);
        }
        if (frame)
            throw HostError(output.option + " '" + output.path + "' is one of the numbered files of --record '" +
                            pattern + "'");
    }
}

// Each frame's file is opened before its picture comes, the first one here, so that a folder
// that cannot be written fails before the run.
PngSequenceWriter::PngSequenceWriter(std::string pattern) : pattern_(std::move(pattern))
{
    check_folder(name_for(pattern_, 0));
    files_ = std::make_unique<FileSequence>(name_for(pattern_, 0), "record");
}

PngSequenceWriter::~PngSequenceWriter() = default;

// About half of a demo's frames show what the one before showed (a scene waits for the timer),
// and an emulated frame may stand for several output frames: a picture of the serial already
// encoded is written again from its bytes.
void PngSequenceWriter::write(const pc::Picture& picture, std::int64_t repeats)
{
    for (std::int64_t i = 0; i < repeats; ++i) {
        if (!have_encoded_ || picture.serial != encoded_serial_) {
            have_encoded_ = false;
            encoded_ = picture_png_bytes("record: cannot write " + name_for(pattern_, next_), picture, PngEffort::fast);
            encoded_serial_ = picture.serial;
            have_encoded_ = true;
        }
        files_->write_file(encoded_.data(), encoded_.size(), name_for(pattern_, ++next_));
    }
}

void PngSequenceWriter::finish()
{
    if (files_)
        files_->finish();
}

}  // namespace host
