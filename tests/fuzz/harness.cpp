/*
 * Turns one string of bytes into a complete simulated run of the program, and into a readable
 * report when the checker objects. fuzz_one takes the bytes through decode_case, run_case and
 * check_run in that order, and calls describe_run only for a broken invariant. FuzzCase carries
 * all that the input chose, so the run, the checker and the report work from the same case. The
 * register model, the console capture and the environment model keep state between runs, so
 * run_case clears all three before it sets up anything. What they collected is then copied into a
 * RunRecord, which no longer depends on them.
 */
#include "fuzz/harness.h"

#include <algorithm>
#include <cstdio>

#include "dos/cmdtail.h"
#include "driver/driver.h"
#include "fuzz/invariants.h"
#include "rt/console_capture.h"
#include "rt/env_model.h"

namespace {

// Must stay an array, not a pointer: decode_case uses its sizeof, 13 letters and the terminator,
// as the 14 bytes that the name and its '=' take from the kernel's limit.
const char depth_variable[] = "SILOSET_DEPTH";

struct Reader {
    const uint8_t* data;
    size_t size;
    // Never passes size, because next() moves it only while a byte is left; decode_case relies on
    // this when it forms data + reader.at.
    size_t at;

    uint8_t next()
    {
        return at < size ? data[at++] : 0;
    }
};

// Choices 0 to 6 come from the table and use no further input. Choice 7 takes two bytes, so 34 12
// gives 0x1234.
uint16_t decode_word(uint8_t choice, Reader& reader)
{
    static const uint16_t words[7] = {0x0000, 0x03F8, 0x02F8, 0x03E8, 0x02E8, 0xFFFE, 0xFFFF};
    if (choice < 7) {
        return words[choice];
    }
    // Read in a statement of its own: with both calls in one expression the compiler could
    // evaluate either first, and the low and high bytes could change places.
    const uint8_t low = reader.next();
    return static_cast<uint16_t>(low | (reader.next() << 8));
}

// Choice 0 leaves has_chip false, so its table entry is only a placeholder, as is the entry for 7,
// which the next input byte replaces. Bytes are taken from the reader only for choices 5, 6 and 7,
// so the position of all later input depends on the choice.
void decode_chip(uint8_t choice, ComSetup& setup, Reader& reader)
{
    static const Chip chips[8] = {Chip::UART_16550A, Chip::UART_8250, Chip::UART_16550, Chip::UART_16550A,
                                  Chip::EMPTY_BUS,   Chip::SCRIPTED,  Chip::SCRIPTED,   Chip::UART_16550A};
    static const Chip further_chips[6] = {Chip::UART_16550A,     Chip::UART_16750,
                                          Chip::UART_16750_64,   Chip::UART_16650_PENDING,
                                          Chip::FLOATING_BUS_7F, Chip::FLOATING_BUS_BF};
    setup.has_chip = choice != 0;
    setup.chip = chips[choice & 0x07];
    if (choice == 7) {
        setup.chip = further_chips[reader.next() % 6];
    }
    if (setup.chip == Chip::SCRIPTED) {
        const int count = choice == 5 ? 2 : 4;
        for (int i = 0; i < count; ++i) {
            setup.reads.push_back(reader.next());
        }
    }
}

// Puts copies of the byte at position in front of it until the text has length bytes: "/d08" with
// position 2 and length 6 becomes "/d0008". The position wraps by the text's size, and an empty
// text returns early because it has no byte to repeat and would make that a division by zero. A
// text is never shortened here.
void stretch(std::string& text, size_t position, size_t length)
{
    if (text.empty() || length <= text.size()) {
        return;
    }
    position %= text.size();
    text.insert(position, length - text.size(), text[position]);
}

// The tail as PSP:81h would hold it, split by the program's own DOS start-up code.
void decode_dos_tail(const uint8_t* data, size_t size, FuzzCase& fuzz_case)
{
    size_t at = 0;
    if (fuzz_case.depth_set) {
        for (; at < size && data[at] != 0; ++at) {
            fuzz_case.depth_value += static_cast<char>(data[at]);
        }
        // Steps over the NUL that ended the value. Without a NUL the value took all the input, and
        // the tail is empty.
        at = at < size ? at + 1 : at;
    }
    const size_t length = size - at < dos_tail_limit ? size - at : dos_tail_limit;
    const std::string tail(data + at, data + at + length);
    std::vector<char> storage(tail.size() + 1);  // what the splitter asks for, so an overrun is caught
    // Arguments need a separator between them, so 127 bytes hold at most 64: 64 single characters
    // and 63 separators. The pointers are used only while storage lives; the loop below copies the
    // strings out.
    char* args[dos_tail_limit / 2 + 1];
    const int16_t count = split_command_tail(tail.data(), tail.size(), storage.data(), args,
                                             static_cast<int16_t>(sizeof args / sizeof args[0]));
    for (int16_t i = 0; i < count; ++i) {
        fuzz_case.args.emplace_back(args[i]);
    }
}

}  // namespace

FuzzCase decode_case(const uint8_t* data, size_t size, CommandLine form)
{
    Reader reader{data, size, 0};
    FuzzCase fuzz_case{};
    const uint8_t flags = reader.next();
    fuzz_case.depth_set = (flags & 0x01) != 0;
    for (ComSetup& setup : fuzz_case.com) {
        const uint8_t choice = reader.next();
        setup.word = decode_word(choice & 0x07, reader);
        decode_chip((choice >> 3) & 0x07, setup, reader);
        setup.fifos_on = (choice & 0x40) != 0;
    }
    if (form == CommandLine::DOS_TAIL) {
        // The DOS form returns before the stretch bytes are looked for, so what follows the port
        // bytes is already text.
        decode_dos_tail(data + reader.at, reader.at < size ? size - reader.at : 0, fuzz_case);
        return fuzz_case;
    }

    const bool stretched = (flags & 0x02) != 0;
    size_t stretch_text = 0;
    size_t stretch_byte = 0;
    size_t stretch_length = 0;
    if (stretched) {
        stretch_text = reader.next();
        stretch_byte = reader.next();
        const uint8_t low = reader.next();
        stretch_length = 2 * static_cast<size_t>(low | (reader.next() << 8));
    }

    const size_t first_argument = fuzz_case.depth_set ? 1 : 0;
    // The depth value takes a place of its own, so max_arguments arguments still fit after it.
    const size_t max_texts = first_argument + max_arguments;
    std::vector<std::string> texts;
    std::string text;
    for (size_t i = reader.at; i < size && texts.size() < max_texts; ++i) {
        if (data[i] != 0) {
            text += static_cast<char>(data[i]);
        } else {
            texts.push_back(text);
            text.clear();
        }
    }
    // A last text without its NUL counts only if it has bytes. Input that ends right after a NUL
    // adds no empty argument.
    if (!text.empty() && texts.size() < max_texts) {
        texts.push_back(text);
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        // the kernel passes no longer argument, nor NAME=value (sizeof counts the '=')
        const size_t limit = linux_text_limit - 1 - (i < first_argument ? sizeof depth_variable : 0);
        if (texts[i].size() > limit) {
            texts[i].resize(limit);
        }
        // The cut above comes first and the stretch target is capped by the same limit, so the
        // text fits whichever applies. The index wraps over the texts present: index 5 with 3
        // texts picks text 2.
        if (stretched && i == stretch_text % texts.size()) {
            stretch(texts[i], stretch_byte, stretch_length < limit ? stretch_length : limit);
        }
    }
    if (fuzz_case.depth_set && !texts.empty()) {
        fuzz_case.depth_value = texts.front();
    }
    // With the depth flag set but no text at all, the depth is set to an empty value, and starting
    // at 0 keeps the iterator from going past the end.
    fuzz_case.args.assign(texts.begin() + static_cast<std::ptrdiff_t>(texts.empty() ? 0 : first_argument),
                          texts.end());
    return fuzz_case;
}

RunRecord run_case(const FuzzCase& fuzz_case)
{
    model::reset();
    console_capture::clear();
    env_model::clear();
    for (int port = 1; port <= 4; ++port) {
        const ComSetup& setup = fuzz_case.com[port - 1];
        model::set_com_word(port, setup.word);
        if (setup.has_chip && setup.chip == Chip::SCRIPTED) {
            model::install_scripted(setup.word, setup.reads);
        } else if (setup.has_chip) {
            model::install(setup.word, setup.chip, setup.fifos_on ? 0x01 : 0x00);
        }
    }
    if (fuzz_case.depth_set) {
        env_model::set(depth_variable, fuzz_case.depth_value);
    }
    // each argument in a block of its own size, so reading past a terminator is caught
    std::vector<std::vector<char>> strings;
    strings.reserve(fuzz_case.args.size() + 1);
    strings.emplace_back(std::begin("SILOSET"), std::end("SILOSET"));
    for (const std::string& arg : fuzz_case.args) {
        // One byte more than the argument, all zero, so the copy below leaves the last one as the
        // terminator.
        strings.emplace_back(arg.size() + 1, '\0');
        std::copy(arg.begin(), arg.end(), strings.back().begin());
    }
    // Holds borrowed pointers, taken once strings is complete; strings must live until
    // siloset_main returns.
    std::vector<char*> argv;
    for (std::vector<char>& text : strings) {
        argv.push_back(text.data());
    }
    // Ends the vector as C expects for argv; the count passed below comes from strings and leaves
    // it out.
    argv.push_back(nullptr);

    RunRecord record{};
    record.status = siloset_main(static_cast<int16_t>(strings.size()), argv.data());
    record.output = console_capture::output();
    record.accesses = model::accesses();
    record.bda_reads = model::bda_reads();
    return record;
}

// The limit counts bytes of text, not characters shown: 200 bytes that all need an escape give 800
// characters. The backslash is escaped as well, so a "\x" in the result always starts an escape.
std::string printable(const std::string& text, size_t limit)
{
    std::string shown;
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        // Without the cast, a byte such as 0xC1 could be negative where char is signed, and would
        // print as FFFFFFC1.
        const auto byte = static_cast<unsigned char>(text[i]);
        char escape[8];
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            escape[0] = text[i];
            escape[1] = '\0';
        } else {
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
        }
        shown += escape;
    }
    if (text.size() > limit) {
        char length[48];
        std::snprintf(length, sizeof length, "... (%zu bytes)", text.size());
        shown += length;
    }
    return shown;
}

std::string describe_run(const FuzzCase& fuzz_case, const RunRecord& record)
{
    std::string text = "command line: SILOSET";
    for (size_t i = 0; i < fuzz_case.args.size() && i < 40; ++i) {
        text += " [" + printable(fuzz_case.args[i], 200) + "]";
    }
    if (fuzz_case.args.size() > 40) {
        text += " ... (" + std::to_string(fuzz_case.args.size()) + " arguments)";
    }
    text += "\nSILOSET_DEPTH: " +
            (fuzz_case.depth_set ? "[" + printable(fuzz_case.depth_value, 200) + "]" : "not set");
    // in the order of Chip
    static const char* const chip_names[] = {"8250",
                                             "16550",
                                             "16550A",
                                             "16750 in 16-byte mode",
                                             "16750 in 64-byte mode",
                                             "16650 with an interrupt pending",
                                             "nothing answering (0xFF)",
                                             "nothing answering (0x7F)",
                                             "nothing answering (0xBF)",
                                             "reads"};
    for (int port = 1; port <= 4; ++port) {
        const ComSetup& setup = fuzz_case.com[port - 1];
        char line[96];
        std::snprintf(line, sizeof line, "\nCOM%d: word #%04X, %s%s", port, setup.word,
                      setup.has_chip ? chip_names[static_cast<int>(setup.chip)] : "no chip",
                      setup.has_chip && setup.fifos_on && setup.chip != Chip::SCRIPTED ? " with FIFOs on"
                                                                                       : "");
        text += line;
        for (const uint8_t value : setup.reads) {
            std::snprintf(line, sizeof line, " %02X", value);
            text += line;
        }
    }
    char status[32];
    std::snprintf(status, sizeof status, "\nexit status: %d", record.status);
    text += status;
    // Bounds the iterator range below, so a record with fewer than 60 accesses is shown whole and
    // a longer one is cut with its full count added.
    const size_t shown = record.accesses.size() < 60 ? record.accesses.size() : 60;
    text += "\nport accesses:\n" +
            describe(std::vector<PortAccess>(record.accesses.begin(), record.accesses.begin() + shown));
    if (shown < record.accesses.size()) {
        text += "... (" + std::to_string(record.accesses.size()) + " accesses)\n";
    }
    text += "BIOS words read:";
    for (const uint16_t address : record.bda_reads) {
        char word[8];
        std::snprintf(word, sizeof word, " %04X", address);
        text += word;
    }
    text += "\noutput: " + printable(record.output, 1500);
    return text;
}

std::string fuzz_one(const uint8_t* data, size_t size, CommandLine form)
{
    const FuzzCase fuzz_case = decode_case(data, size, form);
    const RunRecord record = run_case(fuzz_case);
    const std::string violation = check_run(fuzz_case, record);
    if (violation.empty()) {
        return violation;
    }
    return violation + "\n" + describe_run(fuzz_case, record);
}
