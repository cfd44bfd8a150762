#include <gtest/gtest.h>

#include <string>

#include "rt/dos_model.h"
#include "rt/env_dos.h"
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

TEST_F(Environment, FindsTheValueByItsExactName)
{
    struct Case {
        std::string strings;
        const char* name;
        const char* value;  // null: not found
    };
    const Case cases[] = {
        {"PATH=Z:\\\0SILOSET_DEPTH=14\0"s, "SILOSET_DEPTH", "14"},
        {"SILOSET_DEPTH=4\0PATH=Z:\\\0"s, "SILOSET_DEPTH", "4"},
        {"SILOSET_DEPTHX=3\0XSILOSET_DEPTH=3\0SILOSET_DEPT=3\0"s, "SILOSET_DEPTH", nullptr},
        {"silOset_depth=3\0"s, "SILOSET_DEPTH", nullptr},
        {"SILOSET_DEPTH\0SILOSET=3\0"s, "SILOSET_DEPTH", nullptr},
        {"SILOSET_DEPTH=\0"s, "SILOSET_DEPTH", ""},
        {"SILOSET_DEPTH= 8 x=y\0"s, "SILOSET_DEPTH", " 8 x=y"},
        {"A=1\0SILOSET_DEPTH=8\0SILOSET_DEPTH=4\0"s, "SILOSET_DEPTH", "8"},
        {""s, "SILOSET_DEPTH", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strings);
        dos_model::set_environment(block(c.strings));
        const char* value = env_lookup(c.name);
        if (c.value == nullptr) {
            EXPECT_EQ(value, nullptr);
        } else {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, c.value);
        }
    }
}

TEST_F(Environment, CutsAStringLongerThanItsBuffer)
{
    // NAME=value is held whole up to 255 characters; a longer one does not
    // hide the strings after it
    dos_model::set_environment(
        block("SILOSET_DEPTH=" + std::string(300, '8') + "\0PATH="s + std::string(300, 'x') + "\0A=1\0"s));
    const char* value = env_lookup("SILOSET_DEPTH");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(value), std::string(255 - 14, '8'));
    value = env_lookup("A");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "1");
    char path[32];
    env_program_path(path, sizeof path);
    EXPECT_STREQ(path, "C:\\SILOSET.COM");
}

TEST_F(Environment, ReadsNothingBeyondThirtyTwoKilobytes)
{
    // a block that never ends, as stray memory would be
    dos_model::set_environment("", 'A');
    EXPECT_EQ(env_lookup("SILOSET_DEPTH"), nullptr);
    char path[16];
    env_program_path(path, sizeof path);
    EXPECT_STREQ(path, "");
    dos_model::set_environment("SILOSET_DEPTH=", '8');
    const char* value = env_lookup("SILOSET_DEPTH");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(text_length(value), 255u - 14);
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

}  // namespace
