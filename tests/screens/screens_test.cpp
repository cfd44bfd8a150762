#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rt/console_capture.h"
#include "screens/screens.h"

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "output ends without a line end";
    return lines;
}

TEST(Screens, BannerIsFiveBoxedLines)
{
    console_capture::clear();
    show_banner(0);
    const std::string hr(76, '\xCD');
    const std::vector<std::string> expected = {
        "\xC9" + hr + "\xBB",
        "\xBA SILOSET ver 1.4" + std::string(59, ' ') + "0\xBA",
        "\xBA" + std::string(61, ' ') + "/? for help... \xBA",
        "\xBA" + std::string(76, ' ') + "\xBA",
        "\xC8" + hr + "\xBC",
    };
    const std::vector<std::string> lines = lines_of(console_capture::output());
    EXPECT_EQ(lines, expected);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.size(), 78u);  // the right-hand edge stands under the top-right corner
    }
}

TEST(Screens, OnlyTheBoxGoesThroughTheBoxCall)
{
    console_capture::clear();
    show_banner(0);
    const std::string hr(76, '\xCD');
    EXPECT_EQ(console_capture::box_bytes(),
              "\xC9" + hr + "\xBB" + "\xBA\xBA\xBA\xBA\xBA\xBA" + "\xC8" + hr + "\xBC");
    console_capture::clear();
    show_help();
    EXPECT_EQ(console_capture::box_bytes(), "");
}

TEST(Screens, BannerBordersFollowRowOneAlone)
{
    // a two-digit number widens row 0 only: the box no longer closes, the borders stay 76
    console_capture::clear();
    show_banner(12);
    const std::vector<std::string> lines = lines_of(console_capture::output());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].size(), 78u);
    EXPECT_EQ(lines[1], "\xBA SILOSET ver 1.4" + std::string(59, ' ') + "12\xBA");
    EXPECT_EQ(lines[4].size(), 78u);
}

TEST(Screens, BoxCharactersAreCodePage437DoubleLines)
{
    EXPECT_EQ(std::string(box_chars, 6), "\xC9\xBB\xC8\xBC\xCD\xBA");
}

TEST(Screens, RowsAreZeroFilledSlotsOfPlainText)
{
    auto check_slot = [](const char* slot, int index) {
        const std::string text(slot);
        EXPECT_LE(text.size(), 80u) << "row " << index;
        for (size_t i = text.size(); i < SCREEN_ROW_SIZE; ++i) {
            EXPECT_EQ(slot[i], '\0') << "row " << index << " slot byte " << i;
        }
        for (char c : text) {
            // written through formatted output: no control characters, no percent sign
            EXPECT_TRUE(c >= ' ' && c <= '~' && c != '%') << "row " << index << " holds " << int(c);
        }
    };
    ASSERT_EQ(banner_row_count, 3);
    for (int r = 0; r < banner_row_count; ++r) {
        check_slot(banner_rows[r], r);
    }
    ASSERT_EQ(help_row_count, 36);
    for (int r = 0; r < help_row_count; ++r) {
        check_slot(help_rows[r], r);
    }
}

TEST(Screens, HelpLayout)
{
    console_capture::clear();
    show_help();
    const std::vector<std::string> lines = lines_of(console_capture::output());
    ASSERT_EQ(lines.size(), 36u);
    const std::vector<size_t> empty = {0, 3, 5, 7, 13, 32, 35};
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool should_be_empty = std::find(empty.begin(), empty.end(), i) != empty.end();
        EXPECT_EQ(lines[i].empty(), should_be_empty) << "line " << i;
        EXPECT_LE(lines[i].size(), 79u) << "line " << i;
    }
    EXPECT_EQ(lines[4], "Calling syntax:");
    EXPECT_EQ(lines[6], "     SILOSET [n...] [/S | /O] [/Dn]");
    EXPECT_EQ(lines[1].rfind("SILOSET ", 0), 0u);

    // each prose paragraph: full rows of exactly 79 ending in one blank, a shorter last row
    const std::pair<size_t, size_t> paragraphs[] = {{1, 2}, {8, 12}, {14, 31}, {33, 34}};
    for (const auto& [first, last] : paragraphs) {
        for (size_t i = first; i < last; ++i) {
            EXPECT_EQ(lines[i].size(), 79u) << "line " << i;
            EXPECT_EQ(lines[i].back(), ' ') << "line " << i;
            EXPECT_NE(lines[i][77], ' ') << "line " << i << " ends in more than one blank";
            EXPECT_EQ(lines[i].find("   "), std::string::npos)
                << "line " << i << " has a gap over two blanks";
            EXPECT_NE(lines[i][0], ' ') << "line " << i;
        }
        EXPECT_LT(lines[last].size(), 79u) << "line " << last;
        EXPECT_NE(lines[last].back(), ' ') << "line " << last;
    }
}

TEST(Screens, HelpSaysWhatTheUserNeeds)
{
    // the prose with its justification undone: single blanks between words
    std::string text;
    for (const auto& row : help_rows) {
        for (const char* c = row; *c != '\0'; ++c) {
            if (*c != ' ' || (!text.empty() && text.back() != ' ')) {
                text += *c;
            }
        }
        if (!text.empty() && text.back() != ' ') {
            text += ' ';
        }
    }
    for (const char* needed : {"16550A", "SILOSET 1 2", "/S", "/O", "/Dn", "1, 4, 8 or 14",
                               "SET SILOSET_DEPTH=8", "SILOSET_DEPTH", "ERRORLEVEL", "default"}) {
        EXPECT_NE(text.find(needed), std::string::npos) << needed;
    }
}

}  // namespace
