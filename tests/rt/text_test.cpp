#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "rt/rt.h"

namespace {

TEST(Text, ToLongFollowsTheAtolRule)
{
    struct Case {
        const char* text;
        long value;
    };
    const long max = static_cast<long>(~0UL >> 1);
    const Case cases[] = {
        {"8", 8},
        {"14", 14},
        {"08", 8},
        {" 8", 8},
        {"\t\n\v\f\r 4", 4},
        {"\b4", 0},  // the control characters beside \t to \r are no white space
        {"\x0E+4", 0},
        {"+8", 8},
        {"-8", -8},
        {"8x", 8},
        {"4 2", 4},
        {"", 0},
        {"abc", 0},
        {"+", 0},
        {"-", 0},
        {"+-8", 0},
        {"x8", 0},
        {"65544", 65544},
        {"-65528", -65528},
        {"99999999999999999999999999", max},  // saturates instead of overflowing
        {"-99999999999999999999999999", -max},
        {"0000000000000000000000000014", 14},  // leading zeros are no overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_to_long(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(Text, ToLongAtTheLimitOfLong)
{
    // long is 32 bits on DOS and 64 here: the texts are made from this build's own limit
    const long max = std::numeric_limits<long>::max();
    const std::string limit = std::to_string(max);
    const std::string tenth = std::to_string(max / 10);
    struct Case {
        std::string text;
        long value;
    };
    const Case cases[] = {
        {limit, max},
        {"-" + limit, -max},
        {"+" + limit, max},
        {std::to_string(max - 1), max - 1},
        {tenth, max / 10},
        {tenth + "0", max / 10 * 10},
        {tenth + std::to_string(max % 10 - 1), max - 1},
        {tenth + std::to_string(max % 10 + 1), max},  // one past the limit
        {tenth + "9", max},
        {std::to_string(max / 10 + 1) + "0", max},
        {limit + "0", max},
        {"-" + limit + "0", -max},
        {"000" + limit, max},
        {limit + "x9", max},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_to_long(c.text.c_str()), c.value) << '"' << c.text << '"';
    }
}

// The atol rule worked out on the text itself: the digits, their leading zeros
// dropped, compared with the limit's own digits for the saturation.
long atol_rule(const std::string& text)
{
    const long max = std::numeric_limits<long>::max();
    size_t i = text.find_first_not_of(" \t\n\v\f\r");
    i = i == std::string::npos ? text.size() : i;
    const bool negative = i < text.size() && text[i] == '-';
    i += i < text.size() && (text[i] == '+' || text[i] == '-') ? 1 : 0;
    const size_t end = text.find_first_not_of("0123456789", i);
    std::string digits = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
    digits.erase(0, digits.find_first_not_of('0'));
    const std::string limit = std::to_string(max);
    const bool over = digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit);
    const long magnitude = over ? max : digits.empty() ? 0 : static_cast<long>(std::stoul(digits));
    return negative ? -magnitude : magnitude;
}

TEST(Text, ToLongAgreesWithTheRuleOnGeneratedTexts)
{
    // numbers near the limit, near a tenth of it, near a sixteenth and a tenth of the
    // unsigned range (times 10 the one fits in unsigned long, the other not) and anywhere
    const unsigned long max = static_cast<unsigned long>(std::numeric_limits<long>::max());
    const unsigned long near[] = {max, max / 10, (~0UL >> 4) + 1, ~0UL / 10, max / 100 * 7};
    const char* const blanks[] = {"", " ", "\t\n\v\f\r ", "\b", "  \x0E"};
    const char* const signs[] = {"", "", "+", "-", "+-", "--"};
    const char* const ends[] = {"", "", "x", " 5", "-3", "+", "\t9"};
    std::mt19937_64 random(2027);
    for (int n = 0; n < 4000; ++n) {
        std::string number;
        switch (random() % 4) {
        case 0:
            number = std::to_string(random() >> (random() % 64));
            break;
        case 1:
            number = std::to_string(near[random() % 5] + random() % 25 - 12);
            break;
        case 2:
            number = std::to_string(near[random() % 5] + random() % 25 - 12) + std::to_string(random() % 100);
            break;
        default:
            number =
                std::string(random() % 4, '0') + std::to_string(near[random() % 5] / (1 + random() % 10));
            break;
        }
        const std::string text =
            std::string(blanks[random() % 5]) + signs[random() % 6] + number + ends[random() % 7];
        ASSERT_EQ(text_to_long(text.c_str()), atol_rule(text)) << '"' << text << '"';
    }
}

TEST(Text, EqualFoldsTheCaseOfLettersAlone)
{
    struct Case {
        const char* a;
        const char* b;
        int16_t equal;
    };
    // the characters beside A to Z and a to z differ from their neighbours in bit 5 too
    const Case cases[] = {
        {"A", "a", 1}, {"a", "A", 1},    {"Z", "z", 1},       {"z", "Z", 1},       {"M", "m", 1},
        {"@", "`", 0}, {"`", "@", 0},    {"[", "{", 0},       {"{", "[", 0},       {"A", "A", 1},
        {"@", "@", 1}, {"`", "`", 1},    {"[", "[", 1},       {"{", "{", 1},       {"A", "B", 0},
        {"a", "b", 0}, {"Z", "[", 0},    {"z", "{", 0},       {"a", "`", 0},       {"A", "@", 0},
        {"^", "~", 0}, {"_", "\x7F", 0}, {"\x01", "!", 0},    {"AZaz", "azAZ", 1}, {"FUM", "fum", 1},
        {"A", "", 0},  {"", "a", 0},     {"\xC1", "\xE1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_equal_nocase(c.a, c.b), c.equal) << '"' << c.a << "\" / \"" << c.b << '"';
    }
}

TEST(Text, EqualIgnoresOnlyAsciiLetterCase)
{
    struct Case {
        const char* a;
        const char* b;
        int16_t equal;
    };
    const Case cases[] = {
        {"FUM", "FUM", 1}, {"fum", "FUM", 1}, {"fUm", "FuM", 1}, {"FUM", "FUMX", 0}, {"FUMX", "FUM", 0},
        {"", "", 1},       {"", "F", 0},      {"[", "{", 0},     {"@", "`", 0},      {"\xE9", "\xC9", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_equal_nocase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
}

TEST(Text, CopyIsBoundedAndTerminated)
{
    struct Case {
        const char* src;
        size_t size;
        const char* expected;
    };
    const Case cases[] = {
        {"14", 8, "14"}, {"1234567", 8, "1234567"}, {"12345678", 8, "1234567"}, {"abc", 1, ""}, {"", 8, ""}};
    for (const Case& c : cases) {
        char buffer[9];
        std::memset(buffer, 'Z', sizeof buffer);
        text_copy(buffer, c.size, c.src);
        EXPECT_STREQ(buffer, c.expected) << c.src;
        EXPECT_EQ(buffer[c.size], 'Z') << "wrote past the buffer for " << c.src;
    }
    char untouched = 'Z';
    text_copy(&untouched, 0, "abc");
    EXPECT_EQ(untouched, 'Z');
}

TEST(Text, Length)
{
    EXPECT_EQ(text_length(""), 0u);
    EXPECT_EQ(text_length("SILOSET"), 7u);
}

}  // namespace
