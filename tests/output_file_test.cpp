// The output-file layer: what becomes of each kind of target, what an unfinished output leaves,
// and which pairs of outputs name the same file. Whole runs are tested in tests/cli/outputs.sh.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "files/host_error.h"
#include "files/output_file.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Writes the whole text and commits it. The commit is the step that completes the output; without
// it the target would keep its old contents. A failure in either call passes to the caller.
void write_text(host::OutputFile& file, const std::string& text)
{
    file.write(text.data(), text.size());
    file.commit();
}

// Returns the message of a HostError, or an empty string when the action succeeds. Any other
// exception passes through and fails the test, so an unexpected kind of error is not taken for a
// reported one.
std::string failure_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const host::HostError& error) {
        return error.what();
    }
    return "";
}

// Each kind of target, written with "new": what it is afterwards, and what else the folder holds.
TEST(OutputFile, EachKindOfTarget)
{
    const ScratchDir scratch("orbilo-output");
    // A name of exactly the greatest length leaves no room for a suffix, so a temporary file named
    // by extending the target's name could not be created. One more character must be refused with
    // the system's own message.
    const std::string name_max(NAME_MAX, 'n');
    struct Case {
        const char* what;
        std::function<void()> make;       // the target before the write
        std::string target;               // the name written to, in the scratch folder
        std::string error;                // empty: the write succeeds
        std::function<void()> check;      // afterwards
    } cases[] = {
        {"a new name", [] {}, "new.png", "", [&] { EXPECT_EQ(file_contents(scratch.file("new.png")), "new"); }},
        {"a regular file, replaced with its permissions kept",
         [&] {
             // The stream is a temporary that closes at the end of the statement, so the contents
             // are on file before the permissions change.
             std::ofstream(scratch.file("old.png")) << "old contents";
             fs::permissions(scratch.file("old.png"), fs::perms(0640));
         },
         "old.png", "",
         [&] {
             EXPECT_EQ(file_contents(scratch.file("old.png")), "new");
             EXPECT_EQ(fs::status(scratch.file("old.png")).permissions(), fs::perms(0640));
         }},
        {"a link to a regular file: the file is written, the link stays",
         [&] {
             std::ofstream(scratch.file("real.txt")) << "old";
             // The link text is relative and is resolved from the folder that holds the link, so
             // it finds real.txt in the scratch folder.
             fs::create_symlink("real.txt", scratch.file("link.txt"));
         },
         "link.txt", "",
         [&] {
             // Renaming over the link's own name would replace the link with a regular file. Both
             // checks together show that the write went to the file behind it.
             EXPECT_TRUE(fs::is_symlink(scratch.file("link.txt")));
             EXPECT_EQ(file_contents(scratch.file("real.txt")), "new");
         }},
        {"the longest name the folder takes", [] {}, name_max, "",
         [&] { EXPECT_EQ(file_contents(scratch.file(name_max)), "new"); }},
        {"a name longer than that", [] {}, name_max + "n", "File name too long", [] {}},
        {"a directory", [&] { fs::create_directory(scratch.file("folder")); }, "folder", "Is a directory", [] {}},
        {"a name ending in a slash", [] {}, "nothing/", "Is a directory", [] {}},
        {"a link to nothing", [&] { fs::create_symlink("missing.png", scratch.file("dangling.png")); }, "dangling.png",
         "not writing through a symbolic link to a missing file", [] {}},
        {"a missing folder", [] {}, "missing/x.png", "No such file or directory", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // The cases share one folder and its contents build up, so the names are taken after this
        // case's target is made and compared with that state.
        const std::set<std::string> before = scratch.names();
        const std::string path = scratch.file(c.target);
        // Opening, writing and committing all happen inside the action, so an error from any of
        // the three counts. The file object is also gone before the folder is listed, which gives
        // it the chance to remove its temporary.
        const std::string error = failure_of([&] {
            host::OutputFile file(path, "png");
            write_text(file, "new");
        });
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(error, "png: cannot write " + path + ": " + c.error);
        }
        c.check();
        std::set<std::string> after = before;
        // A success may add the target's name and nothing else. For a target that existed already
        // the insertion changes nothing, because the set holds the name.
        if (c.error.empty())
            after.insert(fs::path(path).filename().string());
        EXPECT_EQ(scratch.names(), after) << "no temporary file is left";
    }
}

// A device or FIFO is written in place: it stays what it was.
TEST(OutputFile, SpecialFilesAreWrittenInPlace)
{
    const ScratchDir scratch("orbilo-output");
    const std::string fifo = scratch.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string read;
    // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs its
    // own thread and has to start first.
    std::thread reader([&] { read = file_contents(fifo); });
    {
        // The block ends the output's life before the join. A FIFO reader sees the end of its
        // input once the writers have closed, so an output still open could leave the join
        // waiting.
        host::OutputFile file(fifo, "frame-hashes");
        EXPECT_FALSE(file.replaces_by_rename());
        write_text(file, "hashes\n");
    }
    // The join also makes the string written by the other thread ready to be read here.
    reader.join();
    EXPECT_EQ(read, "hashes\n");
    EXPECT_TRUE(fs::is_fifo(fifo));

    // A null device of our own (making one needs root; without it this part is skipped).
    const std::string null = scratch.file("null");
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        host::OutputFile file(null, "png");
        write_text(file, "picture");
        EXPECT_TRUE(fs::is_character_file(null));
        // The full device fails the write with the system's reason.
        const std::string full = scratch.file("full");
        ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
        // The failure may come up at the write or at the commit, depending on buffering, so both
        // are inside the action.
        EXPECT_EQ(failure_of([&] {
                      host::OutputFile out(full, "png");
                      write_text(out, "picture");
                  }),
                  "png: cannot write " + full + ": No space left on device");
        EXPECT_TRUE(fs::is_character_file(full));
    }
    // With device nodes the folder holds the FIFO, the null device and the full device; without
    // them, the FIFO alone. Any more would be a leftover temporary.
    EXPECT_EQ(scratch.names().size(), fs::exists(null) ? 3u : 1u);
}

// Until commit the target is as it was; an output never committed leaves nothing.
TEST(OutputFile, UnfinishedOutputsLeaveNothing)
{
    const ScratchDir scratch("orbilo-output");
    const std::string target = scratch.file("out.y4m");
    std::ofstream(target) << "before";
    {
        // The output leaves this block without a commit, which stands for a run that stopped
        // halfway.
        host::OutputFile file(target, "record");
        file.write("partial", 7);
        // While the output is open the folder holds two names. A temporary in the target's own
        // folder is on the same file system, which a rename needs.
        EXPECT_EQ(scratch.names().size(), 2u) << "the temporary beside the target";
        EXPECT_EQ(file_contents(target), "before");
    }
    EXPECT_EQ(file_contents(target), "before");
    EXPECT_EQ(scratch.names(), std::set<std::string>{"out.y4m"});
    EXPECT_EQ(failure_of([] { host::OutputFile file("", "png"); }), "png: the file name is empty");
}

// Two outputs clash when they reach the same file, however the names are spelled. Comparing text
// would miss the dot path, the hard link and the symbolic link, and comparing existing files would
// miss new.txt, which is not there yet and has to be matched by its folder and name.
TEST(OutputFile, SameFileTwiceIsRefused)
{
    const ScratchDir scratch("orbilo-output");
    const fs::path& dir = scratch.path();
    std::ofstream(scratch.file("x.y4m")) << "x";
    fs::create_hard_link(scratch.file("x.y4m"), scratch.file("hard.y4m"));
    fs::create_symlink("x.y4m", scratch.file("soft.y4m"));
    const std::string null = scratch.file("null");
    // Creating a device node needs privileges, so the result is remembered and the device check at
    // the end runs only where it worked.
    const bool have_null = ::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    struct Case {
        std::string first;
        std::string second;
        bool clash;
    } cases[] = {
        {scratch.file("x.y4m"), scratch.file("x.y4m"), true},
        {scratch.file("x.y4m"), (dir / "." / "x.y4m").string(), true},
        {scratch.file("x.y4m"), scratch.file("hard.y4m"), true},
        {scratch.file("x.y4m"), scratch.file("soft.y4m"), true},
        {scratch.file("new.txt"), (dir / ".." / dir.filename() / "new.txt").string(), true},
        {"-", "-", true},
        {scratch.file("x.y4m"), scratch.file("y.y4m"), false},
        {"-", scratch.file("x.y4m"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " and " + c.second);
        const std::string error = failure_of([&] {
            host::check_distinct_outputs({{"--record", c.first}, {"--png", c.second}});
        });
        // The later option comes first in the message and the earlier one is named as the file's
        // first user, so the order of the list matters.
        EXPECT_EQ(error, c.clash ? "--png '" + c.second + "' names the same file as --record '" + c.first + "'" : "");
    }
    if (have_null) {
        EXPECT_NO_THROW(host::check_distinct_outputs({{"--png", null}, {"--frame-hashes", null}}))
            << "a device may take more than one output";
    }
}

}  // namespace
