// The PC writes nothing on the host itself: its console text goes to the sink a front end
// attaches (its notices go to a counted log, which the tests of the services read), and a front
// end's fault inside a wait is kept and stops the run instead of unwinding through the program.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <stdexcept>
#include <string>

#include "start/front_end.h"
#include "files/host_error.h"
#include "machine_fixture.h"
#include "orbilo/dos.h"
#include "scratch_dir.h"

namespace {

using MachineOutputs = MachineTest;

struct CollectingSink final : pc::ConsoleSink {
    void write(std::string_view text) override { text_ += text; }
    std::string text_;
};

TEST_F(MachineOutputs, ConsoleTextGoesOnlyToTheAttachedSink)
{
    dos_printf("before %d\n", 1);  // no sink yet: the transcript and the text screen only
    CollectingSink sink;
    machine.attach_console(&sink);
    dos_printf("after %d\n", 2);
    machine.attach_console(nullptr);
    dos_printf("detached\n");
    EXPECT_EQ(sink.text_, "after 2\n");
    EXPECT_EQ(machine.console().transcript(), "before 1\nafter 2\ndetached\n");
    EXPECT_EQ(machine.console().screen_row(1), "after 2");
}

TEST_F(MachineOutputs, AFaultInAWaitIsKeptAndStopsTheRun)
{
    bool after_the_wait = false;
    machine.schedule(pc::ns_from_ms(5), [] { throw std::runtime_error("png: cannot write x.png: No space left on device"); });
    try {
        delay(10);
        after_the_wait = true;
        FAIL() << "the wait went on past the fault";
    } catch (const pc::MachineStopped& stop) {
        EXPECT_EQ(stop.reason(), pc::StopReason::host_fault);
    }
    EXPECT_FALSE(after_the_wait);
    ASSERT_TRUE(machine.host_fault());
    EXPECT_THROW(std::rethrow_exception(machine.host_fault()), std::runtime_error);
    // Any later wait ends the run too: the program cannot go on past the fault.
    EXPECT_THROW(delay(1), pc::MachineStopped);
}

// Headless, a snapshot that cannot be written in the middle of the run ends it with the fault's
// own error, and the program does not go on past its wait: it sees its run stopped.
TEST(HeadlessRun, ASnapshotThatFailsMidRunEndsItWithItsError)
{
    const ScratchDir scratch;
    const std::string full = scratch.file("full");  // every write to it fails: no space left
    if (::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a full device in the scratch folder here";
    host::RunOptions options;
    options.snapshots.push_back({pc::ns_from_ms(500), full});
    const host::ProgramInfo program{"test", "a test"};
    bool went_on = false;
    bool program_saw_a_stop = false;
    try {
        host::play_headless(options, program, [&] {
            try {
                delay(1000);
            } catch (const pc::MachineStopped&) {
                program_saw_a_stop = true;  // not the host's error, which stays with the front end
                throw;
            }
            went_on = true;
            return 0;
        });
        ADD_FAILURE() << "the run succeeded";
    } catch (const host::HostError& error) {
        EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(went_on);
    EXPECT_TRUE(program_saw_a_stop);
}

}  // namespace
