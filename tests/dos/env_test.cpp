#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "dos/dos_model.h"
#include "dos/env.h"
#include "rt/rt.h"

namespace {

using namespace std::string_literals;

// An environment block as DOS 3 and later lay it out: the strings, an empty
// one, the count 1 and the program's path.
std::string block(const std::string& strings, const std::string& path = "C:\\SILOSET.COM")
{
    return strings + "\0"s + "\1\0"s + path + "\0"s;
}

class Environment : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dos_model::reset();
    }
};

// env_number's answer as text: "not set", or the number it gave.
std::string number_of(const char* name)
{
    long number = -12345;
    if (env_number(name, &number) == 0) {
        EXPECT_EQ(number, -12345) << "a variable not set left a number";
        return "not set";
    }
    return std::to_string(number);
}

TEST_F(Environment, FindsTheValueByItsExactName)
{
    struct Case {
        std::string strings;
        std::string number;
    };
    const Case cases[] = {
        {"PATH=Z:\\\0SILOSET_DEPTH=14\0"s, "14"},
        {"SILOSET_DEPTH=4\0PATH=Z:\\\0"s, "4"},
        {"SILOSET_DEPTHX=3\0XSILOSET_DEPTH=3\0SILOSET_DEPT=3\0"s, "not set"},
        {"silOset_depth=3\0"s, "not set"},
        {"SILOSET_DEPTH\0SILOSET=3\0"s, "not set"},
        {"SILOSET_DEPT\0SILOSET_DEPTH=4\0"s, "4"},  // a string that ends inside the name
        {"SILOSET_DEPTH=\0"s, "0"},
        {"SILOSET_DEPTH= 8 x=y\0"s, "8"},
        {"SILOSET_DEPTH=\t\n\v\f\r+14\0"s, "14"},
        {"SILOSET_DEPTH=-8\0"s, "-8"},
        {"SILOSET_DEPTH=99999999999999999999999\0"s, std::to_string(LONG_MAX)},
        {"A=1\0SILOSET_DEPTH=8\0SILOSET_DEPTH=4\0"s, "8"},
        {"SILOSET_DEPTH=4\0"s + "\0"s + "SILOSET_DEPTH=8\0"s, "4"},
        {"A=1\0\0SILOSET_DEPTH=8\0"s, "not set"},  // after the block's end
        {""s, "not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strings);
        dos_model::set_environment(block(c.strings));
        EXPECT_EQ(number_of("SILOSET_DEPTH"), c.number);
    }
}

TEST_F(Environment, ConvertsAValueOfAnyLength)
{
    // padding, then digits, then text, the whole value length characters long;
    // strings of the same length with a name that is a prefix or an extension
    // of the one looked for stand before it
    struct Case {
        size_t length;
        char padding;
        const char* digits;
        const char* number;
    };
    const Case cases[] = {
        {255, ' ', "14", "14"}, {256, ' ', "80", "80"}, {256, '0', "14", "14"},  {300, ' ', "4", "4"},
        {300, '0', "14", "14"}, {1000, ' ', "8", "8"},  {1000, '0', "80", "80"}, {30000, ' ', "14", "14"},
        {30000, '0', "4", "4"}, {241, ' ', "8", "8"},   {242, ' ', "80", "80"},
    };
    for (const Case& c : cases) {
        const std::string digits = c.digits;
        const std::string value = std::string(c.length - digits.size() - 3, c.padding) + digits + "x=y";
        ASSERT_EQ(value.size(), c.length);
        // a block holds at most 32 KB, so the longest value stands alone
        const bool alone = c.length > 10000;
        const std::string others =
            alone ? "" : "SILOSET_DEPT=" + value + "\0SILOSET_DEPTHX="s + value + "\0"s;
        SCOPED_TRACE(std::to_string(c.length) + " characters of '" + c.padding + "' then " + c.digits);
        dos_model::set_environment(block(others + "SILOSET_DEPTH=" + value + "\0PATH=Z:\\\0"s));
        EXPECT_EQ(number_of("SILOSET_DEPTH"), c.number);
        EXPECT_EQ(number_of("SILOSET_DEPT"), alone ? "not set" : c.number);
        EXPECT_EQ(number_of("SILOSET_DEPTHX"), alone ? "not set" : c.number);
        char path[32];
        env_program_path(path, sizeof path);
        EXPECT_STREQ(path, "C:\\SILOSET.COM");
    }
}

TEST_F(Environment, ReadsNothingBeyondThirtyTwoKilobytes)
{
    // a block that never ends, as stray memory would be
    dos_model::set_environment("", 'A');
    EXPECT_EQ(number_of("SILOSET_DEPTH"), "not set");
    char path[16];
    env_program_path(path, sizeof path);
    EXPECT_STREQ(path, "");
    // digits to the limit and beyond: the value read stops at 32 KB, and is out of range
    dos_model::set_environment("SILOSET_DEPTH=", '8');
    EXPECT_EQ(number_of("SILOSET_DEPTH"), std::to_string(LONG_MAX));
    // the last value that fits, whose terminator stands on the limit's last byte
    dos_model::set_environment("SILOSET_DEPTH=" + std::string(0x8000 - 14 - 3, ' ') + "14\0"s, 'A');
    EXPECT_EQ(number_of("SILOSET_DEPTH"), "14");
    // one byte further, and the 4 that would make it 14 lies past the limit
    dos_model::set_environment("SILOSET_DEPTH=" + std::string(0x8000 - 14 - 1, ' ') + "14\0"s, 'A');
    EXPECT_EQ(number_of("SILOSET_DEPTH"), "1");
}

TEST_F(Environment, GivesTheProgramPathAfterTheBlock)
{
    struct Case {
        std::string environment;
        uint8_t dos_version;
        const char* path;
    };
    const Case cases[] = {
        {block("PATH=Z:\\\0COMSPEC=Z:\\COMMAND.COM\0"s), 5, "C:\\SILOSET.COM"},
        {block("PATH=Z:\\\0"s), 3, "C:\\SILOSET.COM"},
        {block("PATH=Z:\\\0"s), 2, ""},
        {"PATH=Z:\\\0\0\0\0C:\\SILOSET.COM\0"s, 5, ""},
        {"\0\1\0C:\\X.COM\0"s, 5, "C:\\X.COM"},
        {""s, 5, ""},
        {block("A=1\0"s, "C:\\A\\VERY\\LONG\\PATH\\SILOSET.COM"), 5, "C:\\A\\VERY\\LONG\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        dos_model::set_environment(c.environment);
        dos_model::set_version(c.dos_version);
        char path[16];
        env_program_path(path, sizeof path);
        EXPECT_STREQ(path, c.path);
    }
}

TEST_F(Environment, ThePathEndsAtItsNulWhateverFollowsTheBlock)
{
    // past the block lies other memory, which need not be zeros
    for (const uint8_t fill : {uint8_t{0x00}, uint8_t{0x01}, uint8_t{'G'}, uint8_t{0xFF}}) {
        dos_model::set_environment(block("A=1\0"s, "C:\\S.COM"), fill);
        char path[16];
        env_program_path(path, sizeof path);
        EXPECT_STREQ(path, "C:\\S.COM") << "fill " << int(fill);
    }
}

TEST_F(Environment, ASetVariableAnswersOne)
{
    dos_model::set_environment(block("SILOSET_DEPTH=4\0"s));
    long number = 0;
    EXPECT_EQ(env_number("SILOSET_DEPTH", &number), 1);
    EXPECT_EQ(number, 4);
    EXPECT_EQ(env_number("SILOSET_DEPTHX", &number), 0);
}

}  // namespace
