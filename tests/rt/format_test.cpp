#include <gtest/gtest.h>

#include <string>

#include "rt/console_capture.h"
#include "rt/rt.h"

namespace {

template <typename... Args> std::string formatted(const char* format, Args... args)
{
    console_capture::clear();
    // every caller passes a literal format, which the compiler cannot see through the template
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    rt_printf(format, args...);
#pragma GCC diagnostic pop
    return console_capture::output();
}

TEST(Format, TheConversionsTheProgramUses)
{
    EXPECT_EQ(formatted("plain text\n"), "plain text\n");
    EXPECT_EQ(formatted("COM%1d is", 4), "COM4 is");
    EXPECT_EQ(formatted("#%04X", 0x3F8u), "#03F8");
    EXPECT_EQ(formatted("#%04X", 0xFFFEu), "#FFFE");
    EXPECT_EQ(formatted("#%04X", 0u), "#0000");
    EXPECT_EQ(formatted("#%04X", 0xABCDEu), "#ABCDE");  // a width is a minimum
    EXPECT_EQ(formatted("depth=%d).", 14), "depth=14).");
    EXPECT_EQ(formatted("%d", -32768), "-32768");
    EXPECT_EQ(formatted("%d", 0), "0");
    EXPECT_EQ(formatted("COM%s is", "fum"), "COMfum is");
    EXPECT_EQ(formatted("COM%s is", ""), "COM is");
    EXPECT_EQ(formatted("100%%"), "100%");
    EXPECT_EQ(formatted("%s|%d|%04X|%1d", "a", 12, 0x2F8u, 3), "a|12|02F8|3");
}

TEST(Format, NumbersAtTheirBaseAndWideWidths)
{
    struct Case {
        const char* format;
        unsigned value;
        const char* text;
    };
    // a number equal to its base takes two digits without a width; widths of 10 and more are read whole
    const Case cases[] = {
        {"%d", 9, "9"},
        {"%d", 10, "10"},
        {"%d", 11, "11"},
        {"%d", 100, "100"},
        {"%X", 15, "F"},
        {"%X", 16, "10"},
        {"%X", 17, "11"},
        {"%X", 0x100, "100"},
        {"%X", 0xA, "A"},
        {"%X", 9, "9"},
        {"%1d", 10, "10"},
        {"%2X", 16, "10"},
        {"%3X", 16, "010"},
        {"%09d", 42, "000000042"},
        {"%010d", 42, "0000000042"},
        {"%11d", 42, "00000000042"},
        {"%012X", 0x3F8, "0000000003F8"},
        {"%20X", 0xBEEF, "0000000000000000BEEF"},
        {"%10d", 0, "0000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        if (c.format[text_length(c.format) - 1] == 'd') {
            EXPECT_EQ(formatted(c.format, static_cast<int>(c.value)), c.text);
        } else {
            EXPECT_EQ(formatted(c.format, c.value), c.text);
        }
    }
    EXPECT_EQ(formatted("%04d", -5), "-0005");
    EXPECT_EQ(formatted("%d", -10), "-10");
}

TEST(Format, ArgumentTextIsNeverReadAsAFormat)
{
    EXPECT_EQ(formatted("COM%s is invalid.", "%s%d%n%04X"), "COM%s%d%n%04X is invalid.");
}

TEST(Format, BytesPassUnchanged)
{
    EXPECT_EQ(formatted("\xC9\xCD\xBB\a\n"), "\xC9\xCD\xBB\a\n");
    console_capture::clear();
    rt_putc('\xBA');
    rt_putc('\n');
    EXPECT_EQ(console_capture::output(), "\xBA\n");
}

TEST(Format, AFormatEndingInAPercentStops)
{
    EXPECT_EQ(formatted("50%"), "50");
}

}  // namespace
