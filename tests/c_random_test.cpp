// The emulated C library's rand and srand: the DOS compilers' 15-bit sequence on every host.

#include <algorithm>
#include <vector>

#include "orbilo/dos.h"
#include "machine_fixture.h"

namespace {

using CRandomTest = MachineTest;

std::vector<int> draws(int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(dos_rand());
    return values;
}

// The first values a DOS program of those compilers printed from an unseeded rand.
const std::vector<int> unseeded = {346, 130, 10982, 1090, 11656, 7117, 17595, 6415, 22948, 31126};

TEST_F(CRandomTest, AFreshMachineGivesTheDosSequence)
{
    EXPECT_EQ(draws(10), unseeded);
}

TEST_F(CRandomTest, SrandRestartsTheSequenceAndSeed1IsTheStart)
{
    draws(1000);
    dos_srand(1);
    EXPECT_EQ(draws(10), unseeded);
    dos_srand(13);
    EXPECT_EQ(draws(5), (std::vector<int>{4501, 30310, 10132, 13461, 7374}));
    // The seed is the DOS unsigned, 16 bits: 65,549 is 13.
    dos_srand(static_cast<std::uint16_t>(65549));
    EXPECT_EQ(draws(1), (std::vector<int>{4501}));
}

TEST_F(CRandomTest, ResultsSpanTheFifteenBitsAndNoMore)
{
    const std::vector<int> values = draws(200000);
    EXPECT_EQ(*std::min_element(values.begin(), values.end()), 0);
    EXPECT_EQ(*std::max_element(values.begin(), values.end()), DOS_RAND_MAX);
    EXPECT_EQ(DOS_RAND_MAX, 32767);
}

TEST(CRandom, EachMachineHasItsOwnGenerator)
{
    pc::Machine first;
    pc::Machine second;
    {
        pc::MachineBinding binding(first);
        draws(3);
    }
    pc::MachineBinding binding(second);
    EXPECT_EQ(draws(10), unseeded);
}

}  // namespace
