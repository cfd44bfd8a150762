#include <gtest/gtest.h>

#include <string>

#include "dos/dos_model.h"
#include "rt/console.h"

namespace {

std::string written()
{
    std::string all;
    for (const dos_model::Write& w : dos_model::writes()) {
        EXPECT_EQ(w.handle, 1);
        all += w.bytes;
    }
    return all;
}

class DosConsole : public ::testing::Test {
  protected:
    void SetUp() override
    {
        console_flush();
        dos_model::reset();
    }
};

TEST_F(DosConsole, WritesAtOnceToTheConsoleWithCrLf)
{
    dos_model::set_console(true);
    console_write("ab\ncd", 5);
    ASSERT_EQ(dos_model::writes().size(), 1u);
    EXPECT_EQ(dos_model::writes()[0].bytes, "ab\r\ncd");
    console_write("\n", 1);
    ASSERT_EQ(dos_model::writes().size(), 2u);
    EXPECT_EQ(dos_model::writes()[1].bytes, "\r\n");
    console_flush();
    EXPECT_EQ(dos_model::writes().size(), 2u);
}

TEST_F(DosConsole, EveryNewlineGetsItsCarriageReturn)
{
    for (const bool console : {true, false}) {
        console_flush();
        dos_model::reset();
        dos_model::set_console(console);
        console_write("\n\n", 2);
        console_write("a\n\n\nb\n", 6);
        console_flush();
        EXPECT_EQ(written(), "\r\n\r\na\r\n\r\n\r\nb\r\n") << (console ? "console" : "redirected");
    }
}

TEST_F(DosConsole, PassesTheBoxBytesAndBelUnchanged)
{
    dos_model::set_console(true);
    const char bytes[] = "\xC9\xBB\xC8\xBC\xCD\xBA\a\r";
    console_write(bytes, sizeof bytes - 1);
    EXPECT_EQ(written(), std::string(bytes));
}

TEST_F(DosConsole, GathersRedirectedOutputUntilTheFlush)
{
    dos_model::set_console(false);
    console_write("line 1\n", 7);
    console_write("line 2\n", 7);
    EXPECT_TRUE(dos_model::writes().empty());
    console_flush();
    ASSERT_EQ(dos_model::writes().size(), 1u);
    EXPECT_EQ(dos_model::writes()[0].bytes, "line 1\r\nline 2\r\n");
    console_flush();
    EXPECT_EQ(dos_model::writes().size(), 1u);
}

TEST_F(DosConsole, WritesLongRedirectedOutputInFullPieces)
{
    dos_model::set_console(false);
    // 78 columns and a line end, as the banner comes: CR and LF fall on
    // both sides of a piece boundary somewhere in 40 lines
    std::string expected;
    for (int line = 0; line < 40; ++line) {
        const std::string text(78, static_cast<char>('A' + line % 26));
        console_write(text.data(), text.size());
        console_write("\n", 1);
        expected += text + "\r\n";
    }
    console_flush();
    EXPECT_EQ(written(), expected);
    const auto& writes = dos_model::writes();
    ASSERT_GT(writes.size(), 1u);
    for (size_t i = 0; i + 1 < writes.size(); ++i) {
        EXPECT_EQ(writes[i].bytes.size(), writes[0].bytes.size()) << "piece " << i;
    }
    EXPECT_GE(writes[0].bytes.size(), 512u);
}

}  // namespace
