#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "rt/console_capture.h"
#include "rt/env_model.h"
#include "screens/screens.h"
#include "uart/port_model.h"

namespace {

const std::string HR(76, '\xCD');
const std::string BANNER = "\xC9" + HR +
                           "\xBB\n"
                           "\xBA SILOSET ver 1.4" +
                           std::string(59, ' ') +
                           "0\xBA\n"
                           "\xBA" +
                           std::string(61, ' ') +
                           "/? for help... \xBA\n"
                           "\xBA" +
                           std::string(76, ' ') +
                           "\xBA\n"
                           "\xC8" +
                           HR + "\xBC\n";

const std::string BAD_SWITCH = "Error. Invalid FIFO depth. Must be 1,4,8 or 14. Program aborted...\a\n";
const std::string BAD_ENV = "Error. Invalid SILOSET_DEPTH value in environment.\n"
                            "Must be 1,4,8 or 14. Program aborted...\a\n";
const std::string FUM = "SILOSET-FUM -very funny.....\n";

std::string help_text()
{
    std::string text;
    for (const auto& row : help_rows) {
        text += row;
        text += '\n';
    }
    return text;
}

// The PC most runs see: COM1 a 16550A with its FIFOs off, COM2 a 16550A with
// its FIFOs on at depth 1, COM3 an 8250, COM4 not installed.
void standard_pc()
{
    model::reset();
    model::set_com_word(1, 0x03F8);
    model::install(0x03F8, Chip::UART_16550A, 0x00);
    model::set_com_word(2, 0x02F8);
    model::install(0x02F8, Chip::UART_16550A, 0x01);
    model::set_com_word(3, 0x03E8);
    model::install(0x03E8, Chip::UART_8250);
    model::set_com_word(4, 0x0000);
}

struct RunResult {
    std::string output;
    int status;
    std::string writes;  // "3FA=C1 3FA=00 ..."
};

RunResult run(const std::vector<std::string>& args, const char* depth_variable = nullptr)
{
    console_capture::clear();
    model::clear_log();
    env_model::clear();
    if (depth_variable != nullptr) {
        env_model::set("SILOSET_DEPTH", depth_variable);
    }
    std::vector<std::string> strings = {"SILOSET.COM"};
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : strings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    const int status = siloset_main(static_cast<int16_t>(strings.size()), argv.data());

    // whatever the run, only base + 2 of a port named is touched, and only COM words are read
    std::set<uint16_t> named;
    for (const std::string& arg : args) {
        if (!arg.empty() && arg[0] >= '1' && arg[0] <= '4') {
            const uint16_t bases[] = {0x03F8, 0x02F8, 0x03E8, 0x0000};
            named.insert(static_cast<uint16_t>(bases[arg[0] - '1'] + 2));
        }
    }
    std::string writes;
    for (const PortAccess& access : model::accesses()) {
        EXPECT_EQ(named.count(access.port), 1u) << "access to port " << std::hex << access.port;
        if (access.op == 'W') {
            char text[16];
            std::snprintf(text, sizeof text, "%s%X=%02X", writes.empty() ? "" : " ", access.port,
                          access.value);
            writes += text;
        }
    }
    for (uint16_t address : model::bda_reads()) {
        EXPECT_TRUE(address == 0x400 || address == 0x402 || address == 0x404 || address == 0x406) << address;
    }
    EXPECT_EQ(strings.size(), args.size() + 1);  // the program changed no argument count
    return RunResult{console_capture::output(), status, writes};
}

struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* depth_variable;  // SILOSET_DEPTH, or null when not set
    std::string output;          // after the banner
    int status;
    const char* writes;
};

const std::string C1_NOW_ON_8 = "COM1's UART at #03F8 is a 16550A with its FIFOs NOW ON (depth=8).\n";

void check(const Case& c)
{
    standard_pc();
    const RunResult r = run(c.args, c.depth_variable);
    EXPECT_EQ(r.output, BANNER + c.output) << c.name;
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.writes, c.writes) << c.name;
}

TEST(Driver, HelpAndKeyword)
{
    const std::string help = help_text();
    const Case cases[] = {
        {"empty command line", {}, nullptr, help, 0, ""},
        {"/?", {"/?"}, nullptr, help, 0, ""},
        {"-?", {"-?"}, nullptr, help, 0, ""},
        {"? beside ports and modes", {"1", "/S", "2", "-?"}, nullptr, help, 0, ""},
        {"? before the keyword", {"fum", "/?"}, nullptr, help, 0, ""},
        {"? with a bad depth", {"/D3", "/?"}, "abc", help, 0, ""},
        {"keyword", {"FUM"}, nullptr, FUM, 0, ""},
        {"keyword lower case", {"fum"}, nullptr, FUM, 0, ""},
        {"keyword mixed case", {"Fum", "1", "2"}, nullptr, FUM, 0, ""},
        {"keyword beats a bad depth switch", {"/D3", "fUm"}, nullptr, FUM, 0, ""},
        {"keyword beats a bad SILOSET_DEPTH", {"FUM"}, "abc", FUM, 0, ""},
        {"keyword only as the first positional argument",
         {"1", "fum"},
         nullptr,
         C1_NOW_ON_8 + "COMfum is invalid. Must be 1,2,3 or 4.\a\n",
         0,
         "3FA=81 3FA=00 3FA=81"},
        {"keyword needs the whole word",
         {"FUMX"},
         nullptr,
         "COMFUMX is invalid. Must be 1,2,3 or 4.\a\n",
         0,
         ""},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

TEST(Driver, DepthFromTheSwitch)
{
    const Case cases[] = {
        {"/D3", {"1", "/D3"}, nullptr, BAD_SWITCH, 1, ""},
        {"/D0", {"/D0", "1"}, nullptr, BAD_SWITCH, 1, ""},
        {"/D-8", {"1", "/D-8"}, nullptr, BAD_SWITCH, 1, ""},
        {"/Dx", {"1", "/Dx"}, nullptr, BAD_SWITCH, 1, ""},
        {"bare /D", {"1", "/D"}, nullptr, BAD_SWITCH, 1, ""},
        {"bad depth with a mode switch", {"/S", "1", "-d3"}, nullptr, BAD_SWITCH, 1, ""},
        {"bad depth and no port", {"/D3"}, nullptr, BAD_SWITCH, 1, ""},
        {"65544 is not narrowed to 8", {"1", "/D65544"}, nullptr, BAD_SWITCH, 1, ""},
        {"65540 is not narrowed to 4", {"1", "/D65540"}, nullptr, BAD_SWITCH, 1, ""},
        {"-65528 is not narrowed to 8", {"1", "/D-65528"}, nullptr, BAD_SWITCH, 1, ""},
        {"a number past any integer", {"1", "/D99999999999999999999999999"}, nullptr, BAD_SWITCH, 1, ""},
        {"/d14",
         {"1", "/d14"},
         nullptr,
         "COM1's UART at #03F8 is a 16550A with its FIFOs NOW ON (depth=14).\n",
         1,
         "3FA=C1 3FA=00 3FA=C1"},
        {"/D14",
         {"/D14", "1"},
         nullptr,
         "COM1's UART at #03F8 is a 16550A with its FIFOs NOW ON (depth=14).\n",
         1,
         "3FA=C1 3FA=00 3FA=C1"},
        {"lower case d is searched first",
         {"1", "/D14", "/d4"},
         nullptr,
         "COM1's UART at #03F8 is a 16550A with its FIFOs NOW ON (depth=4).\n",
         1,
         "3FA=41 3FA=00 3FA=41"},
        {"leftmost of one letter counts",
         {"1", "-d1", "/d8"},
         nullptr,
         "COM1's UART at #03F8 is a 16550A with its FIFOs NOW ON (depth=1).\n",
         1,
         "3FA=01 3FA=00 3FA=01"},
        {"a good switch wins over a bad SILOSET_DEPTH",
         {"1", "/D14"},
         "abc",
         "COM1's UART at #03F8 is a 16550A with its FIFOs NOW ON (depth=14).\n",
         1,
         "3FA=C1 3FA=00 3FA=C1"},
        {"a bad switch is not rescued by a good SILOSET_DEPTH", {"1", "/D3"}, "8", BAD_SWITCH, 1, ""},
        {"atol rule on the switch: 4x",
         {"1", "/D4x"},
         nullptr,
         "COM1's UART at #03F8 is a 16550A with its FIFOs NOW ON (depth=4).\n",
         1,
         "3FA=41 3FA=00 3FA=41"},
        {"a long text of zeros fits the buffer",
         {"1", "/D" + std::string(300, '0') + "14"},
         nullptr,
         "COM1's UART at #03F8 is a 16550A with its FIFOs NOW ON (depth=14).\n",
         1,
         "3FA=C1 3FA=00 3FA=C1"},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

TEST(Driver, DepthFromTheEnvironment)
{
    const auto on = [](int depth) {
        return "COM1's UART at #03F8 is a 16550A with its FIFOs NOW ON (depth=" + std::to_string(depth) +
               ").\n";
    };
    const Case cases[] = {
        {"not set", {"1"}, nullptr, on(8), 1, "3FA=81 3FA=00 3FA=81"},
        {"14", {"1"}, "14", on(14), 1, "3FA=C1 3FA=00 3FA=C1"},
        {"1", {"1"}, "1", on(1), 1, "3FA=01 3FA=00 3FA=01"},
        {"08", {"1"}, "08", on(8), 1, "3FA=81 3FA=00 3FA=81"},
        {"leading blank", {"1"}, " 8", on(8), 1, "3FA=81 3FA=00 3FA=81"},
        {"leading tab and plus", {"1"}, "\t+4", on(4), 1, "3FA=41 3FA=00 3FA=41"},
        {"+8", {"1"}, "+8", on(8), 1, "3FA=81 3FA=00 3FA=81"},
        {"8x", {"1"}, "8x", on(8), 1, "3FA=81 3FA=00 3FA=81"},
        {"abc", {"1"}, "abc", BAD_ENV, 1, ""},
        {"0", {"1"}, "0", BAD_ENV, 1, ""},
        {"12", {"1"}, "12", BAD_ENV, 1, ""},
        {"empty", {"1"}, "", BAD_ENV, 1, ""},
        {"-8", {"1"}, "-8", BAD_ENV, 1, ""},
        {"65544 is not narrowed to 8", {"1"}, "65544", BAD_ENV, 1, ""},
        {"bad value and no port", {"/S"}, "abc", BAD_ENV, 1, ""},
    };
    for (const Case& c : cases) {
        check(c);
    }
    // values longer than any buffer a copy would go through are converted whole
    const std::string blanks(240, ' ');
    const std::string zeros(300, '0');
    const std::string long_values[] = {blanks + "80", blanks + "14", zeros + "14",
                                       std::string(30000, ' ') + "4x"};
    const Case long_cases[] = {
        {"240 blanks, 80", {"2"}, long_values[0].c_str(), BAD_ENV, 1, ""},
        {"240 blanks, 14", {"1"}, long_values[1].c_str(), on(14), 1, "3FA=C1 3FA=00 3FA=C1"},
        {"300 zeros, 14", {"1"}, long_values[2].c_str(), on(14), 1, "3FA=C1 3FA=00 3FA=C1"},
        {"30000 blanks, 4x", {"1"}, long_values[3].c_str(), on(4), 1, "3FA=41 3FA=00 3FA=41"},
    };
    for (const Case& c : long_cases) {
        check(c);
    }
}

TEST(Driver, ModeSwitches)
{
    const Case cases[] = {
        {"/S",
         {"1", "/S"},
         nullptr,
         "COM1's UART at #03F8 is a 16550A with its FIFOs OFF.\n",
         0,
         "3FA=81 3FA=00"},
        {"/s",
         {"/s", "2"},
         nullptr,
         "COM2's UART at #02F8 is a 16550A with its FIFOs ON (depth reset to 8).\n",
         1,
         "2FA=81 2FA=81"},
        {"/STATUS is /S",
         {"2", "/STATUS", "/D14"},
         nullptr,
         "COM2's UART at #02F8 is a 16550A with its FIFOs ON (depth reset to 14).\n",
         1,
         "2FA=C1 2FA=C1"},
        {"/O",
         {"2", "/O"},
         nullptr,
         "COM2's UART at #02F8 is a 16550A with its FIFOs NOW OFF.\n",
         0,
         "2FA=81 2FA=81 2FA=00"},
        {"/o on FIFOs already off",
         {"-o", "1"},
         nullptr,
         "COM1's UART at #03F8 is a 16550A with its FIFOs already OFF.\n",
         0,
         "3FA=81 3FA=00"},
        {"/OFF is /O",
         {"2", "/OFF"},
         nullptr,
         "COM2's UART at #02F8 is a 16550A with its FIFOs NOW OFF.\n",
         0,
         "2FA=81 2FA=81 2FA=00"},
        {"/S then /O",
         {"2", "/S", "/O"},
         nullptr,
         "COM2's UART at #02F8 is a 16550A with its FIFOs NOW OFF.\n",
         0,
         "2FA=81 2FA=81 2FA=00"},
        {"/O then /S",
         {"/O", "/S", "2"},
         nullptr,
         "COM2's UART at #02F8 is a 16550A with its FIFOs NOW OFF.\n",
         0,
         "2FA=81 2FA=81 2FA=00"},
        {"/SO is /S with a value",
         {"2", "/SO"},
         nullptr,
         "COM2's UART at #02F8 is a 16550A with its FIFOs ON (depth reset to 8).\n",
         1,
         "2FA=81 2FA=81"},
        {"other letters are ignored",
         {"/X", "-q", "2"},
         nullptr,
         "COM2's UART at #02F8 is a 16550A with its FIFOs already ON (depth reset to 8).\n",
         1,
         "2FA=81 2FA=81 2FA=81"},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

TEST(Driver, PortArguments)
{
    const Case cases[] = {
        {"switches only", {"/S", "/D4", "/x"}, nullptr, "", 0, ""},
        {"-1 is a switch", {"-1"}, nullptr, "", 0, ""},
        {"12 is COM1", {"12"}, nullptr, C1_NOW_ON_8, 1, "3FA=81 3FA=00 3FA=81"},
        {"1x is COM1", {"1x"}, nullptr, C1_NOW_ON_8, 1, "3FA=81 3FA=00 3FA=81"},
        {"0", {"0"}, nullptr, "COM0 is invalid. Must be 1,2,3 or 4.\a\n", 0, ""},
        {"5", {"5"}, nullptr, "COM5 is invalid. Must be 1,2,3 or 4.\a\n", 0, ""},
        {"COM1", {"COM1"}, nullptr, "COMCOM1 is invalid. Must be 1,2,3 or 4.\a\n", 0, ""},
        {"empty argument", {""}, nullptr, "COM is invalid. Must be 1,2,3 or 4.\a\n", 0, ""},
        {"a percent sign is printed, not interpreted",
         {"%s%n%d"},
         nullptr,
         "COM%s%n%d is invalid. Must be 1,2,3 or 4.\a\n",
         0,
         ""},
        {"1 then 5 ends with 0",
         {"1", "5"},
         nullptr,
         C1_NOW_ON_8 + "COM5 is invalid. Must be 1,2,3 or 4.\a\n",
         0,
         "3FA=81 3FA=00 3FA=81"},
        {"5 then 1 ends with 1",
         {"5", "1"},
         nullptr,
         "COM5 is invalid. Must be 1,2,3 or 4.\a\n" + C1_NOW_ON_8,
         1,
         "3FA=81 3FA=00 3FA=81"},
        {"a port named twice",
         {"1", "1"},
         nullptr,
         C1_NOW_ON_8 + "COM1's UART at #03F8 is a 16550A with its FIFOs already ON (depth reset to 8).\n",
         1,
         "3FA=81 3FA=00 3FA=81 3FA=81 3FA=81 3FA=81"},
        {"not installed",
         {"4"},
         nullptr,
         "COM4 is not installed in BIOS equipment area. Suggest running PORTSEAT first.\a\n",
         0,
         ""},
        {"ports after an absent one are processed",
         {"4", "2"},
         nullptr,
         "COM4 is not installed in BIOS equipment area. Suggest running PORTSEAT first.\a\n"
         "COM2's UART at #02F8 is a 16550A with its FIFOs already ON (depth reset to 8).\n",
         1,
         "2FA=81 2FA=81 2FA=81"},
        {"no FIFOs", {"3"}, nullptr, "COM3's UART at #03E8 does not have FIFOs.\n", 0, "3EA=81"},
        {"last port without FIFOs ends with 0",
         {"2", "3"},
         nullptr,
         "COM2's UART at #02F8 is a 16550A with its FIFOs already ON (depth reset to 8).\n"
         "COM3's UART at #03E8 does not have FIFOs.\n",
         0,
         "2FA=81 2FA=81 2FA=81 3EA=81"},
        {"MODE_OFF always gives 0",
         {"/O", "1", "2"},
         nullptr,
         "COM1's UART at #03F8 is a 16550A with its FIFOs already OFF.\n"
         "COM2's UART at #02F8 is a 16550A with its FIFOs NOW OFF.\n",
         0,
         "3FA=81 3FA=00 2FA=81 2FA=81 2FA=00"},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

TEST(Driver, AnEchoedArgumentIsNeverTakenForTheBox)
{
    // code page 437's box bytes, or UTF-8's lead and continuation bytes, pass unchanged
    standard_pc();
    const RunResult r = run({"\xC8\xBA", "\xE2\x95\x94"});
    EXPECT_EQ(r.output, BANNER + "COM\xC8\xBA is invalid. Must be 1,2,3 or 4.\a\n"
                                 "COM\xE2\x95\x94 is invalid. Must be 1,2,3 or 4.\a\n");
    const std::string hr(76, '\xCD');
    EXPECT_EQ(console_capture::box_bytes(), "\xC9" + hr + "\xBB\xBA\xBA\xBA\xBA\xBA\xBA\xC8" + hr + "\xBC");
}

TEST(Driver, BaseAddressIsPrintedInFourUpperCaseHexDigits)
{
    model::reset();
    model::set_com_word(1, 0x00AB);
    model::install(0x00AB, Chip::UART_8250);
    model::set_com_word(2, 0xFFFE);  // base + 2 wraps to port 0
    model::install(0xFFFE, Chip::UART_16550A);
    console_capture::clear();
    env_model::clear();
    char name[] = "SILOSET";
    char one[] = "1";
    char two[] = "2";
    char* argv[] = {name, one, two, nullptr};
    EXPECT_EQ(siloset_main(3, argv), 1);
    EXPECT_EQ(console_capture::output(),
              BANNER + "COM1's UART at #00AB does not have FIFOs.\n"
                       "COM2's UART at #FFFE is a 16550A with its FIFOs NOW ON (depth=8).\n");
    EXPECT_EQ(model::fcr(0xFFFE), 0x81);
}

// Every row of the write table, through process_port, with the exact accesses.
struct PortCase {
    ActionMode mode;
    const char* chip;
    Chip kind;
    uint8_t fcr_before;
    const char* line;
    int16_t result;
    const char* accesses;  // "R FA 01, W FA 41, ..." on port 0x02FA
    uint8_t fcr_after;
};

// process_port(2, 4) on COM2 at #02F8 holding chip, in mode: its accesses as
// "R 01, W 41, ..." (all on 0x02FA, checked); its line is left in the capture.
std::string process_com2(ActionMode mode, Chip chip, uint8_t fcr_before, int16_t expected_result,
                         const std::string& name)
{
    model::reset();
    model::set_com_word(2, 0x02F8);
    model::install(0x02F8, chip, fcr_before);
    console_capture::clear();
    action_mode = mode;
    EXPECT_EQ(process_port(2, 4), expected_result) << name;
    action_mode = MODE_ENABLE;
    EXPECT_EQ(model::bda_reads(), std::vector<uint16_t>{0x0402}) << name;
    std::string accesses;
    for (const PortAccess& a : model::accesses()) {
        EXPECT_EQ(a.port, 0x02FA) << name;
        char text[16];
        std::snprintf(text, sizeof text, "%s%c %02X", accesses.empty() ? "" : ", ", a.op, a.value);
        accesses += text;
    }
    return accesses;
}

TEST(Driver, ProcessPortInEveryModeOnEveryChip)
{
    // depth 4, so E = 0x41; a 16550A "on" was left at depth 14 (0xC1) by an earlier run
    const PortCase cases[] = {
        {MODE_ENABLE, "8250", Chip::UART_8250, 0x00, "COM2's UART at #02F8 does not have FIFOs.\n", 0,
         "R 01, W 41, R 01", 0x41},
        {MODE_ENABLE, "16550", Chip::UART_16550, 0x00, "COM2's UART at #02F8 does not have FIFOs.\n", 0,
         "R 01, W 41, R 81, W 00", 0x00},
        {MODE_ENABLE, "16550A off", Chip::UART_16550A, 0x00,
         "COM2's UART at #02F8 is a 16550A with its FIFOs NOW ON (depth=4).\n", 1,
         "R 01, W 41, R C1, W 00, W 41", 0x41},
        {MODE_ENABLE, "16550A on", Chip::UART_16550A, 0xC1,
         "COM2's UART at #02F8 is a 16550A with its FIFOs already ON (depth reset to 4).\n", 1,
         "R C1, W 41, R C1, W 41, W 41", 0x41},
        {MODE_ENABLE, "empty bus", Chip::EMPTY_BUS, 0x00, "COM2's UART at #02F8 does not have FIFOs.\n", 0,
         "R FF, W 41, R FF", 0x41},
        {MODE_OFF, "8250", Chip::UART_8250, 0x00, "COM2's UART at #02F8 does not have FIFOs.\n", 0,
         "R 01, W 41, R 01", 0x41},
        {MODE_OFF, "16550 found on", Chip::UART_16550, 0x01, "COM2's UART at #02F8 does not have FIFOs.\n", 0,
         "R 81, W 41, R 81, W 00", 0x00},
        {MODE_OFF, "16550A off", Chip::UART_16550A, 0x00,
         "COM2's UART at #02F8 is a 16550A with its FIFOs already OFF.\n", 0, "R 01, W 41, R C1, W 00", 0x00},
        {MODE_OFF, "16550A on", Chip::UART_16550A, 0xC1,
         "COM2's UART at #02F8 is a 16550A with its FIFOs NOW OFF.\n", 0, "R C1, W 41, R C1, W 41, W 00",
         0x00},
        {MODE_OFF, "empty bus", Chip::EMPTY_BUS, 0x00, "COM2's UART at #02F8 does not have FIFOs.\n", 0,
         "R FF, W 41, R FF", 0x41},
        {MODE_STATUS, "8250", Chip::UART_8250, 0x00, "COM2's UART at #02F8 does not have FIFOs.\n", 0,
         "R 01, W 41, R 01", 0x41},
        {MODE_STATUS, "16550", Chip::UART_16550, 0x00, "COM2's UART at #02F8 does not have FIFOs.\n", 0,
         "R 01, W 41, R 81, W 00", 0x00},
        {MODE_STATUS, "16550A off", Chip::UART_16550A, 0x00,
         "COM2's UART at #02F8 is a 16550A with its FIFOs OFF.\n", 0, "R 01, W 41, R C1, W 00", 0x00},
        {MODE_STATUS, "16550A on", Chip::UART_16550A, 0xC1,
         "COM2's UART at #02F8 is a 16550A with its FIFOs ON (depth reset to 4).\n", 1,
         "R C1, W 41, R C1, W 41", 0x41},
        {MODE_STATUS, "empty bus", Chip::EMPTY_BUS, 0x00, "COM2's UART at #02F8 does not have FIFOs.\n", 0,
         "R FF, W 41, R FF", 0x41},
    };
    for (const PortCase& c : cases) {
        const std::string name = std::string(c.chip) + " in mode " + std::to_string(c.mode);
        EXPECT_EQ(process_com2(c.mode, c.kind, c.fcr_before, c.result, name), c.accesses) << name;
        EXPECT_EQ(console_capture::output(), c.line) << name;
        if (c.kind != Chip::EMPTY_BUS) {
            EXPECT_EQ(model::fcr(0x02F8), c.fcr_after) << name;
        }
    }
}

TEST(Driver, LaterChipsWithWorkingFifosAreTreatedAsA16550A)
{
    // what base + 2 reads with the FIFOs enabled and disabled
    struct Later {
        const char* chip;
        Chip kind;
        uint8_t enabled_iir;
        uint8_t disabled_iir;
    };
    const Later chips[] = {
        {"16750 in 16-byte mode", Chip::UART_16750, 0xC1, 0x01},
        {"16750 in 64-byte mode", Chip::UART_16750_64, 0xE1, 0x01},
        {"16650 with a special character pending", Chip::UART_16650_PENDING, 0xD0, 0x10},
    };
    // the 16550A's rows, with A the read after the enable write and B the one before
    struct Row {
        ActionMode mode;
        bool on;
        const char* ending;
        int16_t result;
        const char* accesses;
        uint8_t fcr_after;
    };
    const Row rows[] = {
        {MODE_ENABLE, false, "NOW ON (depth=4).", 1, "R B, W 41, R A, W 00, W 41", 0x41},
        {MODE_ENABLE, true, "already ON (depth reset to 4).", 1, "R B, W 41, R A, W 41, W 41", 0x41},
        {MODE_OFF, false, "already OFF.", 0, "R B, W 41, R A, W 00", 0x00},
        {MODE_OFF, true, "NOW OFF.", 0, "R B, W 41, R A, W 41, W 00", 0x00},
        {MODE_STATUS, false, "OFF.", 0, "R B, W 41, R A, W 00", 0x00},
        {MODE_STATUS, true, "ON (depth reset to 4).", 1, "R B, W 41, R A, W 41", 0x41},
    };
    for (const Later& chip : chips) {
        for (const Row& row : rows) {
            const std::string name = std::string(chip.chip) + (row.on ? ", on," : ", off,") + " in mode " +
                                     std::to_string(row.mode);
            char before[3];
            char after[3];
            std::snprintf(before, sizeof before, "%02X", row.on ? chip.enabled_iir : chip.disabled_iir);
            std::snprintf(after, sizeof after, "%02X", chip.enabled_iir);
            std::string expected = row.accesses;
            expected.replace(expected.find('B'), 1, before);
            expected.replace(expected.find('A'), 1, after);
            EXPECT_EQ(process_com2(row.mode, chip.kind, row.on ? 0xC1 : 0x00, row.result, name), expected)
                << name;
            EXPECT_EQ(console_capture::output(),
                      std::string("COM2's UART at #02F8 is a 16550A with its FIFOs ") + row.ending + "\n")
                << name;
            EXPECT_EQ(model::fcr(0x02F8), row.fcr_after) << name;
        }
    }
}

TEST(Driver, AnAddressWhereNothingAnswersGetsOnlyTheProbesWrite)
{
    struct Bus {
        Chip kind;
        const char* accesses;
    };
    const Bus buses[] = {
        {Chip::EMPTY_BUS, "R FF, W 41, R FF"},
        {Chip::FLOATING_BUS_7F, "R 7F, W 41, R 7F"},
        {Chip::FLOATING_BUS_BF, "R BF, W 41, R BF"},
    };
    for (const Bus& bus : buses) {
        for (ActionMode mode : {MODE_ENABLE, MODE_OFF, MODE_STATUS}) {
            const std::string name = std::string(bus.accesses) + " in mode " + std::to_string(mode);
            EXPECT_EQ(process_com2(mode, bus.kind, 0x00, 0, name), bus.accesses) << name;
            EXPECT_EQ(console_capture::output(), "COM2's UART at #02F8 does not have FIFOs.\n") << name;
        }
    }
}

TEST(Driver, AbsentPortIsNeitherProbedNorWritten)
{
    for (ActionMode mode : {MODE_ENABLE, MODE_OFF, MODE_STATUS}) {
        model::reset();
        console_capture::clear();
        action_mode = mode;
        EXPECT_EQ(process_port(3, 8), 0);
        EXPECT_EQ(console_capture::output(),
                  "COM3 is not installed in BIOS equipment area. Suggest running PORTSEAT first.\a\n");
        EXPECT_TRUE(model::accesses().empty());
    }
    action_mode = MODE_ENABLE;
}

TEST(Driver, StatusAndModeAreSettledBeforeThePortWalk)
{
    // /O given after the ports still applies to the first port
    standard_pc();
    const RunResult r = run({"2", "1", "/O"});
    EXPECT_EQ(r.output, BANNER + "COM2's UART at #02F8 is a 16550A with its FIFOs NOW OFF.\n"
                                 "COM1's UART at #03F8 is a 16550A with its FIFOs already OFF.\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(action_mode, MODE_OFF);
    // a following run starts from MODE_ENABLE again
    const RunResult next = run({"1"});
    EXPECT_EQ(next.output, BANNER + C1_NOW_ON_8);
}

}  // namespace
