#include "dos/cmdtail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SplitCase {
    const char* tail;
    std::vector<std::string> args;
};

// Splits tail as DOS gives it (CR after the text) into storage of exactly
// length + 1 bytes, followed by a guard that must stay untouched.
std::vector<std::string> split(const std::string& tail, int16_t max_args = 64)
{
    std::string in = tail + "\r";
    std::vector<char> storage(tail.size() + 1 + 16, '\xEE');
    char* args[64] = {};
    const int16_t count = split_command_tail(in.data(), tail.size(), storage.data(), args, max_args);
    for (size_t i = tail.size() + 1; i < storage.size(); ++i) {
        EXPECT_EQ(storage[i], '\xEE') << "wrote past the storage at " << i;
    }
    return std::vector<std::string>(args, args + count);
}

TEST(CommandTail, SplitsByTheDosRules)
{
    const SplitCase cases[] = {
        {"", {}},
        {" \t  ", {}},
        {" 2 /D14", {"2", "/D14"}},
        {"\t1\t\t2  ", {"1", "2"}},
        {"1", {"1"}},
        {" \"\"", {""}},
        {" \"\" \"\"", {"", ""}},
        {" 1 \"\" 2", {"1", "", "2"}},
        {" \"a   b\"", {"a   b"}},
        {" \"a\tb\"", {"a\tb"}},
        {" a\"b c\"d", {"ab cd"}},
        {" \"a\"\"b\"", {"ab"}},
        {" \"/D 14\" \"2 x\"", {"/D 14", "2 x"}},
        {" \\\"q", {"\"q"}},
        {" \"a \\\" b\"", {"a \" b"}},
        {" x\\y c:\\dos\\", {"x\\y", "c:\\dos\\"}},
        {" a\\\\\"b", {"a\\\"b"}},
        {" \"a b\"\\", {"a b\\"}},
        {" \"/S 1", {"/S 1"}},
        {" \"", {""}},
        {" 1\"", {"1"}},
        {" \\", {"\\"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(std::string("tail [") + c.tail + "]");
        EXPECT_EQ(split(c.tail), c.args);
    }
}

TEST(CommandTail, EndsAtTheLengthOrAtCarriageReturn)
{
    char storage[16];
    char* args[8];
    const char tail[] = " 1 2 3";
    ASSERT_EQ(split_command_tail(tail, 4, storage, args, 8), 2);
    EXPECT_STREQ(args[1], "2");
    const char with_cr[] = " 1\r 2";
    ASSERT_EQ(split_command_tail(with_cr, 5, storage, args, 8), 1);
    EXPECT_STREQ(args[0], "1");
}

TEST(CommandTail, FullTailsStayInsideTheirStorage)
{
    // the longest tail DOS gives, in the shapes that need the most storage
    const std::string shapes[] = {
        std::string(127, 'a'),
        [] {
            std::string s;
            while (s.size() + 2 <= 127) {
                s += " a";
            }
            return s;
        }(),
        [] {
            std::string s;
            while (s.size() + 3 <= 127) {
                s += " \"\"";
            }
            return s;
        }(),
        std::string(127, '"'),
    };
    for (const std::string& tail : shapes) {
        SCOPED_TRACE(tail);
        const std::vector<std::string> args = split(tail);
        EXPECT_LE(args.size(), 64u);
    }
    EXPECT_EQ(split(shapes[1]).size(), 63u);
}

TEST(CommandTail, TakesTheTailAsShellsGiveIt)
{
    // the bytes from PSP:81h on and the length byte, as a shell may leave them:
    // glued to the name (no blank first), 127 bytes with no CR, a length no CR follows
    struct RawCase {
        std::string bytes;
        uint16_t length;
        std::vector<std::string> args;
    };
    const std::string full = "/S 9" + std::string(122, 'x') + "Z";
    const RawCase cases[] = {
        {"/S 1\r", 4, {"/S", "1"}},
        {"/S\r", 2, {"/S"}},
        {"2/S\r", 3, {"2/S"}},
        {full, 127, {"/S", "9" + std::string(122, 'x') + "Z"}},
        {full.substr(0, 126) + "\r", 126, {"/S", "9" + std::string(122, 'x')}},
        {full.substr(0, 126) + "W", 126, {"/S", "9" + std::string(122, 'x')}},
        {"/S 1 2\r", 4, {"/S", "1"}},
        {"1\r", 0, {}},
        {"\"a b\" c", 5, {"a b"}},
        {std::string(126, ' ') + "7", 127, {"7"}},
        {"a\\\"", 2, {"a\\"}},  // a backslash last: the quote past the length is not read
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE("[" + c.bytes + "] length " + std::to_string(c.length));
        std::vector<char> storage(c.length + 1u + 16, '\xEE');
        char* args[64] = {};
        const int16_t count = split_command_tail(c.bytes.data(), c.length, storage.data(), args, 64);
        EXPECT_EQ(std::vector<std::string>(args, args + count), c.args);
        for (size_t i = c.length + 1u; i < storage.size(); ++i) {
            EXPECT_EQ(storage[i], '\xEE') << "wrote past the storage at " << i;
        }
    }
}

TEST(CommandTail, StopsAtMaxArgs)
{
    EXPECT_EQ(split(" 1 2 3 4", 2), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(split(" 1 2", 0), std::vector<std::string>{});
}

}  // namespace
