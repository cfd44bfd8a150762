#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cmdline/scanner.h"

namespace {

// Owns an argument vector whose entry 0 is the program's name.
class Argv {
  public:
    explicit Argv(std::vector<std::string> args, std::string name = "SILOSET") : strings_(std::move(args))
    {
        strings_.insert(strings_.begin(), std::move(name));
        for (std::string& s : strings_) {
            pointers_.push_back(s.data());
        }
        pointers_.push_back(nullptr);
    }
    int16_t count() const
    {
        return static_cast<int16_t>(strings_.size());
    }
    char** vector()
    {
        return pointers_.data();
    }
    // Which argument a result points into, and where: "2+1" is entry 2 from its second character.
    std::string where(const char* p) const
    {
        if (p == nullptr) {
            return "null";
        }
        for (size_t i = 0; i < strings_.size(); ++i) {
            const char* begin = strings_[i].c_str();
            if (p >= begin && p <= begin + strings_[i].size()) {
                return std::to_string(i) + "+" + std::to_string(p - begin);
            }
        }
        return "outside";
    }

  private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

enum Op { PRESENT, VALUE, VALUE_NO_BUFFER, NEXT_VALUE, FIRST, NEXT };

struct Step {
    Op op;
    char letter;
    const char* result;  // where() of the result, or "1"/"0" for PRESENT
    const char* buffer;  // expected buffer after the step, or null when not given/checked
};

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<Step> steps;
};

std::string run_step(Argv& argv, const Step& step, char* buffer)
{
    switch (step.op) {
    case PRESENT:
        return std::to_string(switch_present(step.letter));
    case VALUE:
        return argv.where(switch_value(step.letter, buffer, 150));
    case VALUE_NO_BUFFER:
        return argv.where(switch_value(step.letter, nullptr, 0));
    case NEXT_VALUE:
        return argv.where(next_switch_value(buffer, 150));
    case FIRST:
        return argv.where(first_arg());
    case NEXT:
        return argv.where(next_arg());
    }
    return "?";
}

TEST(Scanner, Cases)
{
    const Case cases[] = {
        {"value, then the walk",
         {"2", "/d14"},
         {{VALUE, 'd', "2+2", "14"},
          {PRESENT, 'd', "1", nullptr},
          {FIRST, 0, "1+0", nullptr},
          {NEXT, 0, "null", nullptr}}},
        {"a match leaves the cursor just past the switch",
         {"/d14", "3", "4"},
         {{VALUE, 'd', "1+2", "14"}, {NEXT, 0, "2+0", nullptr}, {NEXT, 0, "3+0", nullptr}}},
        {"bare switch counts as found with an empty value",
         {"/d"},
         {{VALUE, 'd', "1+2", ""}, {PRESENT, 'd', "1", nullptr}}},
        {"both switch characters", {"/?", "-?"}, {{PRESENT, '?', "1", nullptr}, {VALUE, '?', "1+2", ""}}},
        {"dash question mark", {"-?"}, {{PRESENT, '?', "1", nullptr}}},
        {"letters are case-sensitive",
         {"/S"},
         {{PRESENT, 's', "0", nullptr}, {PRESENT, 'S', "1", nullptr}, {VALUE, 's', "null", ""}}},
        {"-1 is a switch, not a positional argument",
         {"-1", "2"},
         {{FIRST, 0, "2+0", nullptr}, {NEXT, 0, "null", nullptr}, {PRESENT, '1', "1", nullptr}}},
        {"a lone switch character has the letter NUL",
         {"/", "-", "3"},
         {{FIRST, 0, "3+0", nullptr}, {PRESENT, '/', "0", nullptr}, {PRESENT, '-', "0", nullptr}}},
        {"only the first two characters decide",
         {"/SO", "/d4x", "//d"},
         {{PRESENT, 'O', "0", nullptr},
          {VALUE, 'S', "1+2", "O"},
          {VALUE, 'd', "2+2", "4x"},
          {PRESENT, '/', "1", nullptr},
          {VALUE, '/', "3+2", "d"},
          {FIRST, 0, "null", nullptr}}},
        {"position does not matter (switch first)",
         {"/d4", "2"},
         {{VALUE, 'd', "1+2", "4"}, {FIRST, 0, "2+0", nullptr}, {NEXT, 0, "null", nullptr}}},
        {"a switch given twice yields each in turn",
         {"/d4", "/d8"},
         {{VALUE, 'd', "1+2", "4"}, {NEXT_VALUE, 0, "2+2", "8"}, {NEXT_VALUE, 0, "null", ""}}},
        {"no match empties the buffer and leaves the cursor at 1",
         {"1", "2"},
         {{VALUE, 'x', "null", ""}, {NEXT, 0, "1+0", nullptr}, {NEXT, 0, "2+0", nullptr}}},
        {"only the program's name", {}, {{FIRST, 0, "null", nullptr}, {PRESENT, '?', "0", nullptr}}},
        {"the walk stays at its end",
         {"1"},
         {{FIRST, 0, "1+0", nullptr}, {NEXT, 0, "null", nullptr}, {NEXT, 0, "null", nullptr}}},
        {"an empty argument is positional",
         {"", "/s"},
         {{FIRST, 0, "1+0", nullptr}, {NEXT, 0, "null", nullptr}}},
        {"a switch search between first_arg and next_arg moves the cursor",
         {"1", "2", "/s", "3"},
         {{FIRST, 0, "1+0", nullptr}, {PRESENT, 's', "1", nullptr}, {NEXT, 0, "4+0", nullptr}}},
        {"a search that finds nothing restarts the walk at entry 1",
         {"1", "2"},
         {{FIRST, 0, "1+0", nullptr},
          {NEXT, 0, "2+0", nullptr},
          {PRESENT, 'q', "0", nullptr},
          {NEXT, 0, "1+0", nullptr}}},
        {"next_arg right after args_init starts at the program's name",
         {"1"},
         {{NEXT, 0, "0+0", nullptr}, {NEXT, 0, "1+0", nullptr}}},
        {"the NUL letter means the positional walk, buffer untouched",
         {"/x", "7"},
         {{VALUE, '\0', "2+0", "sentinel"},
          {PRESENT, '\0', "1", nullptr},
          {NEXT_VALUE, 0, "null", "sentinel"}}},
        {"the NUL letter with no positional argument", {"/x"}, {{PRESENT, '\0', "0", nullptr}}},
    };
    for (const Case& c : cases) {
        Argv argv(c.args);
        args_init(argv.count(), argv.vector());
        int index = 0;
        for (const Step& step : c.steps) {
            char buffer[150] = "sentinel";
            const std::string got = run_step(argv, step, buffer);
            EXPECT_EQ(got, step.result) << c.name << ", step " << index;
            if (step.buffer != nullptr) {
                EXPECT_STREQ(buffer, step.buffer) << c.name << ", step " << index;
            }
            ++index;
        }
    }
}

TEST(Scanner, ProgramNameIsNeverAnArgument)
{
    Argv argv({"1"}, "/d8");
    args_init(argv.count(), argv.vector());
    EXPECT_EQ(switch_present('d'), 0);
    EXPECT_STREQ(first_arg(), "1");
    char name[16];
    EXPECT_STREQ(copy_program_name(name, sizeof name), "/d8");
}

TEST(Scanner, CopiesAreBoundedByTheBuffer)
{
    const std::string long_value(400, '4');
    Argv argv({"/d" + long_value, "X" + long_value});
    args_init(argv.count(), argv.vector());
    char small[8];
    const char* value = switch_value('d', small, sizeof small);
    EXPECT_EQ(std::string(value), long_value);  // the result is the whole text inside the argument
    EXPECT_STREQ(small, "4444444");
    char name[5];
    Argv named({}, "PROGRAM.COM");
    args_init(named.count(), named.vector());
    EXPECT_STREQ(copy_program_name(name, sizeof name), "PROG");
}

TEST(Scanner, SwitchCharactersCanBeChangedAndReset)
{
    Argv argv({"+s", "/s", "-s"});
    args_init(argv.count(), argv.vector());
    set_switch_char1('+');
    set_switch_char2('\0');  // a NUL switch character makes nothing a switch
    char buffer[8];
    EXPECT_EQ(argv.where(switch_value('s', buffer, sizeof buffer)), "1+2");
    EXPECT_EQ(argv.where(next_switch_value(buffer, sizeof buffer)), "null");
    args_reset();
    EXPECT_EQ(argv.where(switch_value('s', buffer, sizeof buffer)), "2+2");
    EXPECT_EQ(argv.where(first_arg()), "1+0");
}

TEST(Scanner, ANulSwitchCharacterMakesNoEmptyArgumentASwitch)
{
    Argv argv({"", "\x01s", "1"});
    args_init(argv.count(), argv.vector());
    set_switch_char1('\0');
    set_switch_char2('\x01');
    EXPECT_EQ(argv.where(first_arg()), "1+0");
    EXPECT_EQ(argv.where(next_arg()), "3+0");
    EXPECT_EQ(switch_present('s'), 1);
    args_reset();
}

TEST(Scanner, ResetEndsASwitchSearch)
{
    Argv argv({"/D4", "/D8", "1"});
    args_init(argv.count(), argv.vector());
    char buffer[8];
    EXPECT_EQ(argv.where(switch_value('D', buffer, sizeof buffer)), "1+2");
    args_reset();
    std::memset(buffer, 'Z', sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    // no search is under way after a reset: the next value is not the next /D's, and nothing is copied
    EXPECT_NE(argv.where(next_switch_value(buffer, sizeof buffer)), "2+2");
    EXPECT_STREQ(buffer, "ZZZZZZZ");
}

TEST(Scanner, AnEmptyVectorAndEntriesPastTheCount)
{
    char* none[] = {nullptr};
    args_init(0, none);
    char name[8] = "x";
    EXPECT_STREQ(copy_program_name(name, sizeof name), "");
    EXPECT_EQ(arg_at(0), nullptr);
    // the count is what counts, not where the vector's null pointer stands
    char program[] = "SILOSET";
    char one[] = "1";
    char beyond[] = "beyond";
    char* longer[] = {program, one, beyond, nullptr};
    args_init(2, longer);
    EXPECT_STREQ(arg_at(1), "1");
    EXPECT_EQ(arg_at(2), nullptr);
    EXPECT_EQ(user_arg(1), nullptr);
    EXPECT_EQ(first_arg(), one);
    EXPECT_EQ(next_arg(), nullptr);
}

TEST(Scanner, PlainAccessToTheVector)
{
    Argv argv({"1", "/s"});
    args_init(argv.count(), argv.vector());
    EXPECT_EQ(arg_count(), 3);
    EXPECT_EQ(user_arg_count(), 2);
    EXPECT_STREQ(arg_at(0), "SILOSET");
    EXPECT_STREQ(user_arg(1), "/s");
    EXPECT_EQ(arg_at(3), nullptr);
    EXPECT_EQ(arg_at(-1), nullptr);
}

}  // namespace
