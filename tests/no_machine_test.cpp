// A library routine called with no emulated PC running (before pc_run, or after it returned)
// ends the program with one line that names the routine, not with a segmentation fault.

#include <gtest/gtest.h>

#include <functional>

#include "orbilo/libs.h"
#include "machine/machine.h"

namespace {

struct Case {
    const char* what;
    std::function<void()> call;
    const char* said;  // a regular expression for the line
};

TEST(NoMachine, ALibraryRoutineSaysItRunsOnlyInsidePcRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(pc::bound.machine, nullptr);
    const Case cases[] = {
        {"a far pointer store", [] { Write_Pixel(1, 2, 3, 0); }, "Write_Pixel"},
        {"a far pointer load", [] { Read_Pixel(1, 2, 0); }, "Read_Pixel"},
        {"a BIOS call", [] { SGM(0x13); }, "int86 \\(reached from SGM\\)"},
        {"a DOS call at the end of a routine", [] { Fill_Screen(3); }, "(rep_stosw|_fmemset)"},
        {"the C library", [] { dos_rand(); }, "dos_rand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(c.call(), std::string("orbilo_tests: ") + c.said +
                                   "( \\(reached from [^)]*\\))? was called with no emulated PC running: library "
                                   "routines run inside pc_run\n");
    }
}

}  // namespace
