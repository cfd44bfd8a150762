// The console question and the environment bytes of dos_calls.cpp, the real
// code, over a model of the calls beneath them: INT 21h function 4400h's
// device information word, the PSP, and bytes of other segments.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "dos/dos.h"

// the PSP that dos_calls.cpp reads as psp: the link gives that name to this writable copy
extern "C" alignas(2) uint8_t model_psp[256];
alignas(2) uint8_t model_psp[256];

namespace {

uint16_t device_word;
int device_calls;
uint16_t asked_handle;
std::vector<std::pair<uint16_t, uint16_t>> far_reads;

// a byte of far memory that tells its segment and offset apart
uint8_t far_value(uint16_t segment, uint16_t offset)
{
    return static_cast<uint8_t>(segment * 7 + offset * 3 + (segment >> 8));
}

}  // namespace

extern "C" uint16_t dos_device_info(uint16_t handle)
{
    ++device_calls;
    asked_handle = handle;
    return device_word;
}

extern "C" uint8_t far_byte(uint16_t segment, uint16_t offset)
{
    far_reads.emplace_back(segment, offset);
    return far_value(segment, offset);
}

namespace {

// In a process of its own, since the answer is kept from the first question
// on: asks twice, DOS's word changing in between, and says what came back.
void ask_twice(uint16_t word)
{
    device_word = word;
    const int first = dos_stdout_is_console();
    device_word = static_cast<uint16_t>(~word);
    const int second = dos_stdout_is_console();
    std::fprintf(stderr, "answers %d and %d, %d question(s), handle %u\n", first, second, device_calls,
                 static_cast<unsigned>(asked_handle));
    std::fflush(stderr);
    _exit(0);
}

TEST(DosStdoutDeathTest, TellsTheConsoleFromFilesAndOtherDevices)
{
    struct Case {
        uint16_t word;  // what INT 21h function 4400h gives for handle 1
        int console;
        const char* what;
    };
    const Case cases[] = {
        {0x80D3, 1, "CON: a character device, console input and output"},
        {0x8083, 1, "console input and output, nothing else"},
        {0x8082, 1, "console output alone"},
        {0x80FF, 1, "every low bit set"},
        {0x8081, 0, "console input alone"},
        {0x8084, 0, "NUL"},
        {0x80C0, 0, "a character device such as PRN or AUX"},
        {0x8080, 0, "a character device with no low bit set"},
        {0x0002, 0, "a file on drive C: bit 1 is part of the drive number"},
        {0x0042, 0, "a file on drive C: that has been written"},
        {0x0003, 0, "a file on drive D:"},
        {0x0000, 0, "DOS refused the call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = "answers " + std::to_string(c.console) + " and " +
                                     std::to_string(c.console) + ", 1 question\\(s\\), handle 1";
        EXPECT_EXIT(ask_twice(c.word), ::testing::ExitedWithCode(0), expected);
    }
}

class DosEnvironment : public ::testing::Test {
  protected:
    void SetUp() override
    {
        far_reads.clear();
    }
    static void set_segment(uint16_t segment)
    {
        model_psp[0x2C] = static_cast<uint8_t>(segment & 0xFF);
        model_psp[0x2D] = static_cast<uint8_t>(segment >> 8);
    }
};

TEST_F(DosEnvironment, ReadsTheSegmentThatThePspNames)
{
    for (const uint16_t segment : {0x1234, 0x0001, 0x00FF, 0xFF00, 0x0100, 0xFFFF}) {
        set_segment(segment);
        for (const uint16_t offset : {0, 1, 255, 0x7FFF, 0xFFFF}) {
            far_reads.clear();
            EXPECT_EQ(env_byte(offset), far_value(segment, offset)) << segment << ":" << offset;
            ASSERT_EQ(far_reads.size(), 1u);
            EXPECT_EQ(far_reads[0], std::make_pair(segment, offset));
        }
    }
}

TEST_F(DosEnvironment, NoEnvironmentReadsAsZerosEverywhere)
{
    set_segment(0);
    for (const uint16_t offset : {0, 1, 2, 0x8000, 0xFFFF}) {
        EXPECT_EQ(env_byte(offset), 0) << offset;
    }
    EXPECT_TRUE(far_reads.empty()) << "segment 0 holds the interrupt vectors, not an environment";
}

}  // namespace
