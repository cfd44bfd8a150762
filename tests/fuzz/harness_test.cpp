/*
 * Tests the fuzz harness from three sides: stored inputs replayed as whole runs, the decoding of
 * hand-built inputs, and the checker itself. The decoding tests compare the fields of a FuzzCase
 * with what the header bytes and texts should give, for Linux arguments and for a DOS tail. The
 * checker tests start from sample_case, run it through run_case, and then pass the record to
 * check_run either untouched or with one fault from the tamperings table. The untouched runs act
 * as the control for the faulty ones.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/harness.h"
#include "fuzz/invariants.h"

namespace {

std::string file_bytes(const std::filesystem::path& path)
{
    // Binary mode matters because an input may hold any byte, and a text mode that translates line
    // ends would change what the decoder sees.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Takes a std::string because inputs contain NUL bytes; the size travels with the data, so they do
// not end the input early.
std::string fuzz_text(const std::string& bytes, CommandLine form = CommandLine::LINUX_ARGUMENTS)
{
    return fuzz_one(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), form);
}

FuzzCase decode_text(const std::string& bytes, CommandLine form = CommandLine::LINUX_ARGUMENTS)
{
    return decode_case(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), form);
}

// The seeds, and every finding of the fuzzers kept in regressions*/, run as ordinary tests.
TEST(FuzzInputs, EveryCommittedInputKeepsTheInvariants)
{
    const std::filesystem::path inputs = SILOSET_FUZZ_INPUTS;
    // The two seed folders must exist, so a wrong path fails here instead of passing with nothing
    // run. The regression folders are optional and are skipped below when absent.
    ASSERT_TRUE(std::filesystem::is_directory(inputs / "corpus"));
    ASSERT_TRUE(std::filesystem::is_directory(inputs / "corpus-dos"));
    const std::pair<const char*, CommandLine> folders[] = {{"corpus", CommandLine::LINUX_ARGUMENTS},
                                                           {"regressions", CommandLine::LINUX_ARGUMENTS},
                                                           {"corpus-dos", CommandLine::DOS_TAIL},
                                                           {"regressions-dos", CommandLine::DOS_TAIL}};
    for (const auto& [folder, form] : folders) {
        if (!std::filesystem::is_directory(inputs / folder)) {
            continue;
        }
        for (const auto& entry : std::filesystem::directory_iterator(inputs / folder)) {
            // EXPECT rather than ASSERT lets the loop go on, so one run reports all the failing
            // inputs, each with its path.
            EXPECT_EQ(fuzz_text(file_bytes(entry.path()), form), "") << entry.path();
        }
    }
}

// The port bytes decode bit by bit. 0x59 is word choice 1, chip choice 3 and bit 6 set. 0x0F is
// word choice 7, which takes 34 12 as the word, and chip choice 1. 0x2B is word choice 3 and chip
// choice 5, which takes 40 C1 as its reads. A decoder that took too many or too few bytes for one
// port would shift all the ports and texts after it.
TEST(FuzzInputs, HeaderChoosesEnvironmentAndPorts)
{
    const std::string nul(1, '\0');
    // SILOSET_DEPTH set; COM1 a 16550A with FIFOs on at #03F8; COM2 an 8250 at the raw word #1234;
    // COM3 a register at #03E8 that reads 40, then C1; COM4 nothing
    const std::string header("\x01\x59\x0F\x34\x12\x2B\x40\xC1\x00", 9);
    const FuzzCase decoded = decode_text(header + "14" + nul + "1" + nul + "/d4");
    EXPECT_TRUE(decoded.depth_set);
    EXPECT_EQ(decoded.depth_value, "14");
    EXPECT_EQ(decoded.args, (std::vector<std::string>{"1", "/d4"}));
    EXPECT_EQ(decoded.com[0].word, 0x03F8);
    EXPECT_TRUE(decoded.com[0].has_chip);
    EXPECT_EQ(decoded.com[0].chip, Chip::UART_16550A);
    EXPECT_TRUE(decoded.com[0].fifos_on);
    EXPECT_EQ(decoded.com[1].word, 0x1234);
    EXPECT_EQ(decoded.com[1].chip, Chip::UART_8250);
    EXPECT_FALSE(decoded.com[1].fifos_on);
    EXPECT_EQ(decoded.com[2].word, 0x03E8);
    EXPECT_EQ(decoded.com[2].chip, Chip::SCRIPTED);
    EXPECT_EQ(decoded.com[2].reads, (std::vector<uint8_t>{0x40, 0xC1}));
    EXPECT_EQ(decoded.com[3].word, 0);
    EXPECT_FALSE(decoded.com[3].has_chip);
}

TEST(FuzzInputs, TextsEndAtNulAndStopAtTheArgumentLimit)
{
    // Flags and four port bytes, all zero: no depth value, no stretch bytes and no chips, so the
    // texts start at byte 5.
    const std::string header(5, '\0');
    EXPECT_TRUE(decode_text(header).args.empty());
    // A lone NUL ends an empty text, which is one empty argument, while the bare header above
    // gives none.
    EXPECT_EQ(decode_text(header + std::string(1, '\0')).args, std::vector<std::string>{""});
    EXPECT_EQ(decode_text(header + "a" + std::string(1, '\0') + "b").args,
              (std::vector<std::string>{"a", "b"}));
    std::string many = header;
    for (size_t i = 0; i < max_arguments + 50; ++i) {
        many += std::string("1") + '\0';
    }
    EXPECT_EQ(decode_text(many).args.size(), max_arguments);
}

TEST(FuzzInputs, StretchRepeatsOneByteUpToTheKernelsLimit)
{
    const std::string nul(1, '\0');
    // text 1, byte 2, length 2 * 0xFFFF: "/d08" becomes "/d", a run of zeros and "8"
    const std::string argument =
        std::string("\x02\x00\x00\x00\x00\x01\x02\xFF\xFF", 9) + "1" + nul + "/d08" + nul;
    const FuzzCase decoded = decode_text(argument);
    ASSERT_EQ(decoded.args.size(), 2u);
    EXPECT_EQ(decoded.args[0], "1");
    // 131070 bytes, one below the 131071 that an argument may have without its terminator, so the
    // limit does not cut it.
    EXPECT_EQ(decoded.args[1].size(), 2u * 0xFFFF);
    EXPECT_EQ(decoded.args[1].substr(0, 4), "/d00");
    EXPECT_EQ(decoded.args[1].back(), '8');
    EXPECT_EQ(fuzz_text(argument), "");

    // SILOSET_DEPTH=value must fit the kernel's limit too
    const std::string variable =
        std::string("\x03\x00\x00\x00\x00\x00\x00\xFF\xFF", 9) + " 8" + nul + "1" + nul;
    const FuzzCase environment = decode_text(variable);
    // Here the limit does cut: 131072 less 15 for the name, '=' and terminator is 131057, below
    // the 131070 asked for.
    EXPECT_EQ(environment.depth_value.size(), linux_text_limit - sizeof "SILOSET_DEPTH=");
    EXPECT_EQ(environment.depth_value.back(), '8');
    EXPECT_EQ(fuzz_text(variable), "");
}

TEST(FuzzInputs, DosTailIsSplitAsTheStartUpSplitsIt)
{
    const std::string nul(1, '\0');
    const std::string header("\x01\x00\x00\x00\x00", 5);
    const FuzzCase decoded =
        decode_text(header + "14" + nul + " 1\t\"/d 4\" \\\"x \"\"\r2", CommandLine::DOS_TAIL);
    EXPECT_EQ(decoded.depth_value, "14");
    // Blank and tab separate arguments, quotes keep the blank in "/d 4", a backslash keeps the
    // quote before x, and an empty pair of quotes is still an argument. The carriage return ends
    // the tail, so the 2 after it is dropped.
    EXPECT_EQ(decoded.args, (std::vector<std::string>{"1", "/d 4", "\"x", ""}));
    const FuzzCase longest = decode_text(header + "8" + nul + std::string(200, '1'), CommandLine::DOS_TAIL);
    ASSERT_EQ(longest.args.size(), 1u);
    EXPECT_EQ(longest.args[0].size(), dos_tail_limit);
}

// A run on three kinds of port, then one fault put into its record at a time:
// the checker must name each. A first word SILOSET_DEPTH=value goes to the environment.
FuzzCase sample_case(std::vector<std::string> args)
{
    // The braces zero what is not set below: no depth, and a COM4 with word 0 and no chip.
    FuzzCase sample{};
    const std::string variable = "SILOSET_DEPTH=";
    if (!args.empty() && args.front().compare(0, variable.size(), variable) == 0) {
        sample.depth_set = true;
        sample.depth_value = args.front().substr(variable.size());
        args.erase(args.begin());
    }
    sample.args = std::move(args);
    sample.com[0] = ComSetup{0x03F8, true, Chip::UART_16550A, false, {}};
    sample.com[1] = ComSetup{0x02F8, true, Chip::UART_16550A, true, {}};
    sample.com[2] = ComSetup{0x03E8, true, Chip::UART_16550, false, {}};
    return sample;
}

// One row of the table below. In the row "follow-up write missing", the run with argument 1 writes
// 81 00 81, the tampering drops the last access, and the complaint must quote 81 00 against the
// full row.
struct Tampering {
    const char* name;
    std::vector<std::string> args;
    // Edits the record in place, often at a fixed position: accesses[1] is taken as the enable
    // write and bda_reads[0] as COM1's word. If the program's order of accesses changes, these
    // rows have to follow.
    void (*tamper)(RunRecord&);
    // Only a part of the checker's message, looked up with find, so the rest of its wording may
    // change freely.
    const char* complaint;
};

// one fault a row
// clang-format off
const Tampering tamperings[] = {
    {"exit status 2", {"1"}, [](RunRecord& r) { r.status = 2; }, "neither 0 nor 1"},
    {"status not the last port's", {"1", "2"}, [](RunRecord& r) { r.status = 0; },
     "last port argument gives 1"},
    {"banner changed", {"1"}, [](RunRecord& r) { r.output[3] = 'x'; }, "banner"},
    {"report line changed", {"1"},
     [](RunRecord& r) { r.output.replace(r.output.find("NOW ON"), 6, "NOW OF"); }, "port walk's lines"},
    {"line missing", {"1", "4"}, [](RunRecord& r) { r.output.resize(r.output.rfind("COM4")); },
     "port walk's lines"},
    {"stopped at the keyword reply", {"1"},
     [](RunRecord& r) { r.output.insert(r.output.find("COM1"), "SILOSET-FUM -very funny.....\n"); },
     "ends with the keyword reply, where depth 8"},
    {"line control register written", {"1"}, [](RunRecord& r) { r.accesses.push_back({'W', 0x03FB, 0x80}); },
     "03FB written, which is not base + 2"},
    {"port not named read", {"1"},
     [](RunRecord& r) { r.accesses.insert(r.accesses.begin(), {'R', 0x02FA, 0xC1}); },
     "02FA read, which is not base + 2"},
    {"probe with the wrong depth", {"1", "/d4"}, [](RunRecord& r) { r.accesses[1].value = 0x81; },
     "the enable write of 03FA"},
    {"follow-up write missing", {"1"}, [](RunRecord& r) { r.accesses.pop_back(); },
     "writes [81 00], not the row [81 00 81]"},
    {"extra write after the probe", {"2", "/S"},
     [](RunRecord& r) { r.accesses.push_back({'W', 0x02FA, 0x00}); },
     "writes [81 81 00], not the row [81 81]"},
    {"16550 left enabled", {"3", "/O"}, [](RunRecord& r) { r.accesses.pop_back(); },
     "writes [81], not the row [81 00]"},
    {"read after the last port", {"1", "3"}, [](RunRecord& r) { r.accesses.push_back({'R', 0x03FA, 0x01}); },
     "after the last port's turn"},
    {"BIOS read outside the COM words", {"1"}, [](RunRecord& r) { r.bda_reads[0] = 0x0408; },
     "outside the four COM words"},
    {"wrong BIOS word", {"1"}, [](RunRecord& r) { r.bda_reads[0] = 0x0402; },
     "COM1's BIOS word 0400 not read"},
    {"write after the help", {"1", "/?"}, [](RunRecord& r) { r.accesses.push_back({'W', 0x03FA, 0x81}); },
     "written after the help"},
    {"help cut short", {"/?"}, [](RunRecord& r) { r.output.pop_back(); }, "help is not 36 whole lines"},
    {"BIOS read after the keyword", {"fum", "1"}, [](RunRecord& r) { r.bda_reads.push_back(0x0400); },
     "read after the keyword reply"},
    {"write after a bad depth", {"1", "/d3"}, [](RunRecord& r) { r.accesses.push_back({'W', 0x03FA, 0x81}); },
     "written after a bad depth switch"},
    {"write after a bad SILOSET_DEPTH", {"SILOSET_DEPTH=12", "1"},
     [](RunRecord& r) { r.accesses.push_back({'W', 0x03FA, 0x81}); }, "written after a bad SILOSET_DEPTH"},
    {"bad depth message changed", {"1", "/d3"}, [](RunRecord& r) { r.output.pop_back(); },
     "a bad depth switch"},
};
// clang-format on

TEST(FuzzInvariants, UntouchedRunsPass)
{
    // If one of these runs already drew a complaint, a match in the next test would not prove that
    // the tampering caused it.
    for (const Tampering& t : tamperings) {
        const FuzzCase sample = sample_case(t.args);
        EXPECT_EQ(check_run(sample, run_case(sample)), "") << t.name;
    }
}

TEST(FuzzInvariants, EachFaultIsNamed)
{
    for (const Tampering& t : tamperings) {
        const FuzzCase sample = sample_case(t.args);
        RunRecord record = run_case(sample);
        t.tamper(record);
        // A fault the checker misses gives an empty string, in which no complaint is found, so it
        // fails here just as a wrong complaint does.
        EXPECT_NE(check_run(sample, record).find(t.complaint), std::string::npos)
            << t.name << ": " << check_run(sample, record);
    }
}

}  // namespace
