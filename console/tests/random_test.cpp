// The pseudo-random source: its fixed sequence and its seeding.
#include <console/console.hpp>

#include <gtest/gtest.h>

namespace {

TEST(random, sequence_from_the_start_and_after_seeding)
{
    // The same process runs every case, so the start comes first.
    for (const int expected : {346, 130, 10982, 1090, 11656}) EXPECT_EQ(console::rand(), expected);
    console::srand(1);  // the starting state
    EXPECT_EQ(console::rand(), 346);
    console::srand(0);
    EXPECT_EQ(console::rand(), 0);
    console::srand(65535);
    // 65535 × 22695477 + 1 modulo 2^32, bits 16 to 30.
    EXPECT_EQ(console::rand(), static_cast<int>(((65535u * 22695477u + 1u) >> 16) & 0x7FFF));
}

}  // namespace
