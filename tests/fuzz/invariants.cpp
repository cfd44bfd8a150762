#include "fuzz/invariants.h"

#include <stdarg.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// ---- the program's texts, as the user sees them ----

const char keyword_reply[] = "SILOSET-FUM -very funny.....\n";
const char bad_switch_depth[] = "Error. Invalid FIFO depth. Must be 1,4,8 or 14. Program aborted...\a\n";
const char bad_environment_depth[] = "Error. Invalid SILOSET_DEPTH value in environment.\n"
                                     "Must be 1,4,8 or 14. Program aborted...\a\n";
const char invalid_port_tail[] = " is invalid. Must be 1,2,3 or 4.\a\n";
const char absent_format[] =
    "COM%d is not installed in BIOS equipment area. Suggest running PORTSEAT first.\a\n";

enum class Report { NO_FIFOS, NOW_ON, ALREADY_ON, ALREADY_OFF, NOW_OFF, OFF, ON };

// The report lines, as formats of the port, the base address and the depth.
const char* report_format(Report report)
{
    switch (report) {
    case Report::NO_FIFOS:
        return "COM%d's UART at #%04X does not have FIFOs.\n";
    case Report::NOW_ON:
        return "COM%d's UART at #%04X is a 16550A with its FIFOs NOW ON (depth=%d).\n";
    case Report::ALREADY_ON:
        return "COM%d's UART at #%04X is a 16550A with its FIFOs already ON (depth reset to %d).\n";
    case Report::ALREADY_OFF:
        return "COM%d's UART at #%04X is a 16550A with its FIFOs already OFF.\n";
    case Report::NOW_OFF:
        return "COM%d's UART at #%04X is a 16550A with its FIFOs NOW OFF.\n";
    case Report::OFF:
        return "COM%d's UART at #%04X is a 16550A with its FIFOs OFF.\n";
    case Report::ON:
        return "COM%d's UART at #%04X is a 16550A with its FIFOs ON (depth reset to %d).\n";
    }
    return "";
}

// The banner with the number 0: five lines of 78 columns in code page 437.
std::string banner()
{
    const std::string border(76, '\xCD');
    return "\xC9" + border + "\xBB\n" +                                 //
           "\xBA SILOSET ver 1.4" + std::string(59, ' ') + "0\xBA\n" +  //
           "\xBA" + std::string(61, ' ') + "/? for help... \xBA\n" +    //
           "\xBA" + std::string(76, ' ') + "\xBA\n" +                   //
           "\xC8" + border + "\xBC\n";
}

// ---- the writes each port may see ----

enum class Mode { ENABLE, OFF, STATUS };
const char* const mode_names[] = {"enable", "off", "status"};

// What base + 2 answered to the probe's enable write, from its two reads.
enum class Answer {
    NOTHING_ANSWERS,  // bits 3-0 all set, as no UART reads: an empty or floating bus
    UNUSABLE_FIFOS,   // bits 7-6 10 or 01: a 16550's broken FIFOs
    NO_FIFOS,         // bits 7-6 00: an 8250 or 16450
    FIFOS_OFF,        // bits 7-6 11 after, 00 before: a 16550A found with FIFOs off
    FIFOS_ON,         // bits 7-6 11 after, not 00 before: a 16550A found with FIFOs on
};
const char* const answer_names[] = {"nothing answers", "unusable FIFOs", "no FIFOs", "FIFOs off", "FIFOs on"};

Answer classify(uint8_t before, uint8_t after)
{
    if ((after & 0x0F) == 0x0F) {
        return Answer::NOTHING_ANSWERS;
    }
    if ((after & 0xC0) == 0xC0) {
        return (before & 0xC0) != 0 ? Answer::FIFOS_ON : Answer::FIFOS_OFF;
    }
    return (after & 0xC0) == 0 ? Answer::NO_FIFOS : Answer::UNUSABLE_FIFOS;
}

// Every write base + 2 sees for one port argument: E is the enable value of the
// run's depth, 0 is 0x00; between the first two writes sit the probe's two reads.
struct WriteRow {
    Mode mode;
    Answer answer;
    const char* writes;
    Report report;
    int result;
};

const WriteRow write_table[] = {
    {Mode::ENABLE, Answer::NOTHING_ANSWERS, "E", Report::NO_FIFOS, 0},
    {Mode::ENABLE, Answer::UNUSABLE_FIFOS, "E0", Report::NO_FIFOS, 0},
    {Mode::ENABLE, Answer::NO_FIFOS, "E", Report::NO_FIFOS, 0},
    {Mode::ENABLE, Answer::FIFOS_OFF, "E0E", Report::NOW_ON, 1},
    {Mode::ENABLE, Answer::FIFOS_ON, "EEE", Report::ALREADY_ON, 1},
    {Mode::OFF, Answer::NOTHING_ANSWERS, "E", Report::NO_FIFOS, 0},
    {Mode::OFF, Answer::UNUSABLE_FIFOS, "E0", Report::NO_FIFOS, 0},
    {Mode::OFF, Answer::NO_FIFOS, "E", Report::NO_FIFOS, 0},
    {Mode::OFF, Answer::FIFOS_OFF, "E0", Report::ALREADY_OFF, 0},
    {Mode::OFF, Answer::FIFOS_ON, "EE0", Report::NOW_OFF, 0},
    {Mode::STATUS, Answer::NOTHING_ANSWERS, "E", Report::NO_FIFOS, 0},
    {Mode::STATUS, Answer::UNUSABLE_FIFOS, "E0", Report::NO_FIFOS, 0},
    {Mode::STATUS, Answer::NO_FIFOS, "E", Report::NO_FIFOS, 0},
    {Mode::STATUS, Answer::FIFOS_OFF, "E0", Report::OFF, 0},
    {Mode::STATUS, Answer::FIFOS_ON, "EE", Report::ON, 1},
};

const WriteRow& row_for(Mode mode, Answer answer)
{
    for (const WriteRow& row : write_table) {
        if (row.mode == mode && row.answer == answer) {
            return row;
        }
    }
    return write_table[0];  // every pair has its row
}

uint8_t enable_value(int depth)
{
    switch (depth) {
    case 1:
        return 0x01;
    case 4:
        return 0x41;
    case 8:
        return 0x81;
    default:
        return 0xC1;
    }
}

// ---- the command line, read the way the user is told it is read ----

bool is_switch(const std::string& arg)
{
    return !arg.empty() && (arg[0] == '-' || arg[0] == '/');
}

// The leftmost switch with exactly this letter, or null.
const std::string* find_switch(const std::vector<std::string>& args, char letter)
{
    for (const std::string& arg : args) {
        if (is_switch(arg) && arg.size() >= 2 && arg[1] == letter) {
            return &arg;
        }
    }
    return nullptr;
}

bool is_keyword(const std::string& arg)
{
    if (arg.size() != 3) {
        return false;
    }
    for (size_t i = 0; i < 3; ++i) {
        const char c = arg[i] >= 'a' && arg[i] <= 'z' ? static_cast<char>(arg[i] - 'a' + 'A') : arg[i];
        if (c != "FUM"[i]) {
            return false;
        }
    }
    return true;
}

// The depth a text gives by the atol rule when that is exactly 1, 4, 8 or 14, else 0.
int accepted_depth(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    while (i < text.size() && text[i] == '0') {
        ++i;
    }
    int value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (++digits > 2) {
            return 0;
        }
        value = value * 10 + (text[i] - '0');
    }
    if (negative || (value != 1 && value != 4 && value != 8 && value != 14)) {
        return 0;
    }
    return value;
}

// ---- reporting ----

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* pattern, ...)
{
    char text[512];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

std::string hex_list(const std::vector<uint8_t>& values)
{
    std::string text;
    for (const uint8_t value : values) {
        text += format("%s%02X", text.empty() ? "" : " ", value);
    }
    return "[" + text + "]";
}

std::string line_at(const std::string& text, size_t at)
{
    const size_t start = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;
    const size_t end = text.find('\n', at);
    return printable(text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1), 160);
}

// Where the output leaves what was expected, as the two lines there.
std::string output_difference(const char* what, const std::string& expected, const std::string& actual)
{
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) {
        ++at;
    }
    return std::string(what) + ": expected [" + line_at(expected, at) + "], got [" + line_at(actual, at) +
           "]";
}

std::string check_help(const std::string& text)
{
    static const size_t empty_rows[] = {0, 3, 5, 7, 13, 32, 35};
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        rows.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start != text.size() || rows.size() != 36) {
        return format("the help is not 36 whole lines but %zu%s", rows.size(),
                      start != text.size() ? " and a partial one" : "");
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string& row = rows[r];
        const bool empty = std::find(std::begin(empty_rows), std::end(empty_rows), r) != std::end(empty_rows);
        if (row.empty() != empty || row.size() > 79) {
            return format("help row %zu is %zu characters long", r, row.size());
        }
        for (const char c : row) {
            if (c < 0x20 || c > 0x7E || c == '%') {
                return format("help row %zu holds the character 0x%02X", r, static_cast<unsigned char>(c));
            }
        }
    }
    if (rows[1].compare(0, 7, "SILOSET") != 0 || rows[4] != "Calling syntax:" ||
        rows[6] != "     SILOSET [n...] [/S | /O] [/Dn]") {
        return "the help's rows 1, 4 and 6 are not the name, the heading and the syntax";
    }
    return "";
}

// A run that ends before the port walk: one fixed reply and no hardware.
// expected_rest null stands for the help, whose wording is the program's own.
std::string check_early_end(const char* end, const RunRecord& record, const std::string& rest,
                            const char* expected_rest, int expected_status)
{
    if (!record.accesses.empty()) {
        const PortAccess& access = record.accesses.front();
        return format("port %04X %s after %s", access.port, access.op == 'W' ? "written" : "read", end);
    }
    if (!record.bda_reads.empty()) {
        return format("BIOS word %04X read after %s", record.bda_reads.front(), end);
    }
    if (record.status != expected_status) {
        return format("exit status %d after %s", record.status, end);
    }
    if (expected_rest == nullptr) {
        return check_help(rest);
    }
    if (rest != expected_rest) {
        return output_difference(end, expected_rest, rest);
    }
    return "";
}

// Follows the record through the port walk, one port argument at a time.
struct Walk {
    const FuzzCase& fuzz_case;
    const RunRecord& record;
    Mode mode;
    int depth;
    size_t access_at = 0;
    size_t bda_at = 0;
    std::string expected;
    int result = 0;

    std::string port_argument(int port)
    {
        const uint16_t slot = static_cast<uint16_t>(0x0400 + 2 * (port - 1));
        if (bda_at >= record.bda_reads.size() || record.bda_reads[bda_at] != slot) {
            return format("COM%d's BIOS word %04X not read where expected", port, slot);
        }
        ++bda_at;
        const uint16_t base = fuzz_case.com[port - 1].word;
        if (base == 0) {
            expected += format(absent_format, port);
            result = 0;
            return "";
        }
        const uint16_t reg = static_cast<uint16_t>(base + 2);
        const uint8_t enable = enable_value(depth);
        uint8_t before = 0;
        uint8_t after = 0;
        std::string broken = expect(port, reg, 'R', "the first read", nullptr, &before);
        if (broken.empty()) {
            broken = expect(port, reg, 'W', "the enable write", &enable, nullptr);
        }
        if (broken.empty()) {
            broken = expect(port, reg, 'R', "the read after the enable write", nullptr, &after);
        }
        if (!broken.empty()) {
            return broken;
        }
        const Answer answer = classify(before, after);
        const WriteRow& row = row_for(mode, answer);
        std::vector<uint8_t> wanted{enable};
        for (const char* w = row.writes + 1; *w != '\0'; ++w) {
            wanted.push_back(*w == 'E' ? enable : 0x00);
        }
        std::vector<uint8_t> seen{enable};
        for (; access_at < record.accesses.size() && record.accesses[access_at].op == 'W'; ++access_at) {
            if (record.accesses[access_at].port != reg) {
                return format("COM%d at #%04X: write to %04X in the middle of its writes", port, base,
                              record.accesses[access_at].port);
            }
            seen.push_back(record.accesses[access_at].value);
        }
        if (seen != wanted) {
            return format("COM%d at #%04X in %s mode (%s, depth %d): writes %s, not the row %s", port, base,
                          mode_names[static_cast<int>(mode)], answer_names[static_cast<int>(answer)], depth,
                          hex_list(seen).c_str(), hex_list(wanted).c_str());
        }
        expected += format(report_format(row.report), port, base, depth);
        result = row.result;
        return "";
    }

    std::string expect(int port, uint16_t reg, char op, const char* what, const uint8_t* value,
                       uint8_t* read_value)
    {
        if (access_at >= record.accesses.size()) {
            return format("COM%d at #%04X: %s of %04X is missing", port, fuzz_case.com[port - 1].word, what,
                          reg);
        }
        const PortAccess& access = record.accesses[access_at++];
        if (access.op != op || access.port != reg || (value != nullptr && access.value != *value)) {
            return format("COM%d at #%04X: %s of %04X is %c %04X %02X", port, fuzz_case.com[port - 1].word,
                          what, reg, access.op, access.port, access.value);
        }
        if (read_value != nullptr) {
            *read_value = access.value;
        }
        return "";
    }
};

}  // namespace

std::string check_run(const FuzzCase& fuzz_case, const RunRecord& record)
{
    if (record.status != 0 && record.status != 1) {
        return format("exit status %d, neither 0 nor 1", record.status);
    }
    const std::string top = banner();
    if (record.output.compare(0, top.size(), top) != 0) {
        return output_difference("the output does not begin with the banner", top, record.output);
    }
    for (const uint16_t address : record.bda_reads) {
        if (address < 0x0400 || address > 0x0406 || (address & 1) != 0) {
            return format("the BIOS data area is read at %04X, outside the four COM words", address);
        }
    }
    const std::string rest = record.output.substr(top.size());
    const std::vector<std::string>& args = fuzz_case.args;

    if (args.empty() || find_switch(args, '?') != nullptr) {
        return check_early_end("the help", record, rest, nullptr, 0);
    }
    std::vector<const std::string*> positional;
    for (const std::string& arg : args) {
        if (!is_switch(arg)) {
            positional.push_back(&arg);
        }
    }
    if (!positional.empty() && is_keyword(*positional.front())) {
        return check_early_end("the keyword reply", record, rest, keyword_reply, 0);
    }
    const std::string* depth_switch = find_switch(args, 'd');
    if (depth_switch == nullptr) {
        depth_switch = find_switch(args, 'D');
    }
    int depth = 8;
    if (depth_switch != nullptr) {
        depth = accepted_depth(depth_switch->substr(2));
        if (depth == 0) {
            return check_early_end("a bad depth switch", record, rest, bad_switch_depth, 1);
        }
    } else if (fuzz_case.depth_set) {
        depth = accepted_depth(fuzz_case.depth_value);
        if (depth == 0) {
            return check_early_end("a bad SILOSET_DEPTH", record, rest, bad_environment_depth, 1);
        }
    }
    Mode mode = Mode::ENABLE;
    if (find_switch(args, 's') != nullptr || find_switch(args, 'S') != nullptr) {
        mode = Mode::STATUS;
    }
    if (find_switch(args, 'o') != nullptr || find_switch(args, 'O') != nullptr) {
        mode = Mode::OFF;
    }

    // a walk's lines all begin with COM, so a run that stopped early shows at once
    const char* const early_ends[][2] = {{keyword_reply, "the keyword reply"},
                                         {bad_switch_depth, "the bad depth switch message"},
                                         {bad_environment_depth, "the bad SILOSET_DEPTH message"}};
    for (const auto& early : early_ends) {
        if (rest.compare(0, std::string(early[0]).size(), early[0]) == 0) {
            return format("the run ends with %s, where depth %d and the port walk were due", early[1], depth);
        }
    }
    if (check_help(rest).empty()) {
        return format("the run shows the help, where depth %d and the port walk were due", depth);
    }

    // no register but base + 2 of a port named, and then only in each port's turn
    for (const PortAccess& access : record.accesses) {
        bool named = false;
        for (const std::string* arg : positional) {
            const char first = arg->empty() ? '\0' : (*arg)[0];
            if (first >= '1' && first <= '4') {
                const uint16_t base = fuzz_case.com[first - '1'].word;
                named = named || (base != 0 && access.port == static_cast<uint16_t>(base + 2));
            }
        }
        if (!named) {
            return format("port %04X %s, which is not base + 2 of a port named", access.port,
                          access.op == 'W' ? "written" : "read");
        }
    }
    Walk walk{fuzz_case, record, mode, depth, 0, 0, "", 0};
    for (const std::string* arg : positional) {
        const char first = arg->empty() ? '\0' : (*arg)[0];
        if (first >= '1' && first <= '4') {
            const std::string broken = walk.port_argument(first - '0');
            if (!broken.empty()) {
                return broken;
            }
        } else {
            walk.expected += "COM" + *arg + invalid_port_tail;
            walk.result = 0;
        }
    }
    if (walk.access_at != record.accesses.size()) {
        const PortAccess& access = record.accesses[walk.access_at];
        return format("port %04X %s after the last port's turn", access.port,
                      access.op == 'W' ? "written" : "read");
    }
    if (walk.bda_at != record.bda_reads.size()) {
        return format("BIOS word %04X read after the last port's turn", record.bda_reads[walk.bda_at]);
    }
    if (rest != walk.expected) {
        return output_difference("the port walk's lines", walk.expected, rest);
    }
    if (record.status != walk.result) {
        return format("exit status %d, but the last port argument gives %d", record.status, walk.result);
    }
    return "";
}
