// The scanner's state is set once per process here: these tests need the
// state of a fresh run, and gtest runs them in the order they stand.
#include <gtest/gtest.h>

#include "cmdline/scanner.h"

namespace {

TEST(ScannerWalk, BeforeArgsInitEveryScanFindsNothing)
{
    EXPECT_EQ(switch_present('?'), 0);
    EXPECT_EQ(first_arg(), nullptr);
    EXPECT_EQ(next_arg(), nullptr);
}

TEST(ScannerWalk, FirstThenNextStartsOncePerRun)
{
    char name[] = "SILOSET";
    char one[] = "1";
    char two[] = "2";
    char* argv[] = {name, one, two, nullptr};
    args_init(3, argv);
    EXPECT_STREQ(first_then_next_arg(), "1");
    EXPECT_STREQ(first_then_next_arg(), "2");
    EXPECT_EQ(first_then_next_arg(), nullptr);
    // neither args_init nor args_reset starts it again at entry 1
    args_init(3, argv);
    EXPECT_STREQ(first_then_next_arg(), "SILOSET");
    args_reset();
    EXPECT_STREQ(first_then_next_arg(), "SILOSET");
    // a switch search between two steps leaves the walk a walk
    char d4[] = "/D4";
    char* with_switch[] = {name, d4, one, two, nullptr};
    args_init(4, with_switch);
    char buffer[8];
    EXPECT_STREQ(switch_value('D', buffer, sizeof buffer), "4");
    EXPECT_STREQ(first_then_next_arg(), "1");
    EXPECT_STREQ(first_then_next_arg(), "2");
}

}  // namespace
