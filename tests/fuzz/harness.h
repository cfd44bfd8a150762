// One run of the whole program from fuzzer input: the bytes choose the command
// line, SILOSET_DEPTH and what sits behind each COM port's BIOS word; the run
// goes through siloset_main on the register model, and what it did is recorded.
//
// Input layout (missing bytes read as 0):
//   byte 0      flags: bit 0 SILOSET_DEPTH is set, to the first text;
//                      bit 1 one text is stretched (4 more header bytes, below)
//   bytes 1-4   COM1 to COM4, one byte each:
//                 bits 0-2 the BIOS word: 0 none (0), 1 #03F8, 2 #02F8, 3 #03E8, 4 #02E8,
//                          5 #FFFE and 6 #FFFF (base + 2 wraps), 7 the next two bytes, little-endian
//                 bits 3-5 the chip at that base: 0 nothing, 1 8250, 2 16550, 3 16550A,
//                          4 nothing answering (0xFF), 5 and 6 a register whose reads are
//                          the next 2 or 4 bytes in turn (the last one repeating), 7 the chip
//                          the next byte names, modulo 6: 16550A, 16750 (16-byte mode),
//                          16750 (64-byte mode), 16650 with an interrupt pending,
//                          nothing answering (0x7F), nothing answering (0xBF)
//                 bit 6    the chip's FIFOs are on at the start
//   stretch     text index, byte index, target length / 2 (16 bits, little-endian): the
//               byte is repeated in place until the text is that long (kept to Linux's limit)
//   the rest    texts, each ended by a NUL (the last one's may be missing): SILOSET_DEPTH's
//               value first when set, then the arguments after argv[0] ("SILOSET"),
//               at most max_arguments of them; later ones are dropped
// As a DOS command tail, the header has no stretch bytes (flag bit 1 is ignored), and
// the rest is SILOSET_DEPTH's value and its NUL when set, then up to 127 bytes of tail,
// split into arguments as the DOS start-up splits it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "uart/port_model.h"

constexpr size_t max_arguments = 300;
// Linux's MAX_ARG_STRLEN, terminator included: no argument or NAME=value is longer
constexpr size_t linux_text_limit = 32 * 4096;

struct ComSetup {
    uint16_t word;  // the BIOS data area word; 0: not installed
    bool has_chip;
    Chip chip;
    bool fifos_on;
    std::vector<uint8_t> reads;  // what a SCRIPTED register gives, in turn
};

struct FuzzCase {
    std::vector<std::string> args;  // after argv[0]
    bool depth_set;
    std::string depth_value;
    ComSetup com[4];
};

struct RunRecord {
    int status;
    std::string output;
    std::vector<PortAccess> accesses;
    std::vector<uint16_t> bda_reads;
};

// How the input's text becomes the argument vector.
enum class CommandLine { LINUX_ARGUMENTS, DOS_TAIL };

constexpr size_t dos_tail_limit = 127;

FuzzCase decode_case(const uint8_t* data, size_t size, CommandLine form);

// Resets the models, sets them up as the case says and runs the program once.
RunRecord run_case(const FuzzCase& fuzz_case);

// The case and the record in readable form, for a report of a broken invariant.
std::string describe_run(const FuzzCase& fuzz_case, const RunRecord& record);

// Bytes outside printable ASCII as \xNN, cut after limit bytes.
std::string printable(const std::string& text, size_t limit);

// Decodes, runs and checks one input: empty when every invariant holds.
std::string fuzz_one(const uint8_t* data, size_t size, CommandLine form);
