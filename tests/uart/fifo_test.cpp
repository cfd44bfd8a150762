#include <gtest/gtest.h>

#include <vector>

#include "uart/fifo.h"
#include "uart/port_model.h"

namespace {

class FifoTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        model::reset();
    }
};

TEST_F(FifoTest, TriggerBitsOfEveryDepth)
{
    struct Case {
        int16_t depth;
        uint8_t code;
    };
    const Case cases[] = {{1, 0},  {4, 1},  {8, 2},   {14, 3},     {0, 2},     {2, 2},     {13, 2},
                          {15, 2}, {-1, 2}, {257, 2}, {-32768, 2}, {32767, 2}, {0x0101, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(trigger_bits(c.depth), c.code) << "depth " << c.depth;
    }
    EXPECT_TRUE(model::accesses().empty());
}

TEST_F(FifoTest, EnableAndDisableWriteOnceAndNeverRead)
{
    struct Case {
        uint16_t base;
        int16_t depth;  // 0: fifo_disable
        PortAccess write;
    };
    const Case cases[] = {
        {0x03F8, 1, {'W', 0x03FA, 0x01}},
        {0x02F8, 4, {'W', 0x02FA, 0x41}},
        {0x03E8, 8, {'W', 0x03EA, 0x81}},
        {0x02E8, 14, {'W', 0x02EA, 0xC1}},
        {0x03F8, 0, {'W', 0x03FA, 0x00}},
        // the register address wraps in 16 bits
        {0xFFFE, 14, {'W', 0x0000, 0xC1}},
    };
    for (const Case& c : cases) {
        model::reset();
        if (c.depth == 0) {
            fifo_disable(c.base);
        } else {
            fifo_enable(c.base, c.depth);
        }
        EXPECT_EQ(model::accesses(), std::vector<PortAccess>{c.write}) << describe(model::accesses());
    }
}

TEST_F(FifoTest, ComBaseReadsOnlyItsBiosWord)
{
    const uint16_t words[4] = {0x03F8, 0x0000, 0x03E8, 0xABCD};
    for (int port = 1; port <= 4; ++port) {
        model::set_com_word(port, words[port - 1]);
    }
    for (int16_t port = 1; port <= 4; ++port) {
        const size_t reads_before = model::bda_reads().size();
        EXPECT_EQ(com_base(port), words[port - 1]) << "COM" << port;
        ASSERT_EQ(model::bda_reads().size(), reads_before + 1);
        EXPECT_EQ(model::bda_reads().back(), 0x0400 + 2 * (port - 1));
    }
    EXPECT_TRUE(model::accesses().empty());
}

TEST_F(FifoTest, ComBaseReadsTheBiosAfreshEveryTime)
{
    model::set_com_word(2, 0x02F8);
    EXPECT_EQ(com_base(2), 0x02F8);
    model::set_com_word(2, 0x0000);
    EXPECT_EQ(com_base(2), 0x0000);
    EXPECT_EQ(model::bda_reads().size(), 2u);
}

TEST_F(FifoTest, ComBaseRefusesPortsNoCallerPasses)
{
    for (int16_t port : {int16_t{0}, int16_t{5}, int16_t{-1}}) {
        EXPECT_EQ(com_base(port), 0);
    }
    EXPECT_TRUE(model::bda_reads().empty());
}

// What the register reads before and after the probe's enable write, and
// what the probe must then do.
struct ProbeCase {
    const char* chip;
    std::vector<uint8_t> reads;
    ProbeResult result;
    std::vector<uint8_t> writes;  // E stands for the enable value 0xC1 (depth 14)
};

TEST_F(FifoTest, ProbeDecidesFromBothIirReads)
{
    const uint8_t E = 0xC1;
    const ProbeCase cases[] = {
        {"8250 or 16450", {0x01, 0x01}, PROBE_NO_FIFO, {E}},
        {"8250 with an interrupt pending", {0x04, 0x04}, PROBE_NO_FIFO, {E}},
        {"16550, FIFOs unusable (10)", {0x01, 0x81}, PROBE_NO_FIFO, {E, 0x00}},
        {"16550 found enabled", {0x81, 0x81}, PROBE_NO_FIFO, {E, 0x00}},
        {"FIFO bits 01 after the write", {0x01, 0x41}, PROBE_NO_FIFO, {E, 0x00}},
        {"16550A, FIFOs off", {0x01, 0xC1}, PROBE_WAS_OFF, {E, 0x00}},
        {"16550A, FIFOs off, interrupt pending", {0x02, 0xC4}, PROBE_WAS_OFF, {E, 0x00}},
        {"16550A, FIFOs on", {0xC1, 0xC1}, PROBE_WAS_ON, {E, E}},
        {"bit 6 alone before, 11 after", {0x40, 0xC0}, PROBE_WAS_ON, {E, E}},
        {"bit 7 alone before, 11 after", {0x80, 0xC0}, PROBE_WAS_ON, {E, E}},
        {"16550A, FIFOs on, character timeout pending", {0xCC, 0xCC}, PROBE_WAS_ON, {E, E}},
        // a 16750 in 64-byte mode sets bit 5 while its FIFOs are enabled
        {"16750 64-byte mode, FIFOs off", {0x01, 0xE1}, PROBE_WAS_OFF, {E, 0x00}},
        {"16750 64-byte mode, FIFOs on", {0xE1, 0xE1}, PROBE_WAS_ON, {E, E}},
        // 16650 and 16950 report special characters (01) and CTS/RTS changes (10) in bits 5-4
        {"16650, special character pending, FIFOs off", {0x10, 0xD0}, PROBE_WAS_OFF, {E, 0x00}},
        {"16650, CTS/RTS change pending, FIFOs on", {0xE0, 0xE0}, PROBE_WAS_ON, {E, E}},
        {"bits 5-4 set with 10", {0x01, 0xB1}, PROBE_NO_FIFO, {E, 0x00}},
        {"bits 5-4 set with 00", {0x00, 0x30}, PROBE_NO_FIFO, {E}},
        // bits 3-0 all set: no UART answers so, so nothing more is written there
        {"empty bus (0xFF)", {0xFF, 0xFF}, PROBE_NO_FIFO, {E}},
        {"floating bus (0x7F)", {0x7F, 0x7F}, PROBE_NO_FIFO, {E}},
        {"floating bus (0xBF)", {0xBF, 0xBF}, PROBE_NO_FIFO, {E}},
        {"bits 3-0 all set with 11", {0x01, 0xCF}, PROBE_NO_FIFO, {E}},
        {"bits 3-0 all set with 10", {0x01, 0x8F}, PROBE_NO_FIFO, {E}},
        {"bits 3-0 all set with 00", {0x01, 0x0F}, PROBE_NO_FIFO, {E}},
        {"bits 3-0 all set before only", {0x0F, 0xC1}, PROBE_WAS_OFF, {E, 0x00}},
        {"bits 3-0 short of all set", {0x01, 0xCE}, PROBE_WAS_OFF, {E, 0x00}},
    };
    for (const ProbeCase& c : cases) {
        model::reset();
        model::install_scripted(0x02F8, c.reads);
        EXPECT_EQ(is_it_16550(0x02F8, 14), c.result) << c.chip;
        // one read before anything is written, one right after the enable write
        std::vector<PortAccess> expected = {
            {'R', 0x02FA, c.reads[0]}, {'W', 0x02FA, c.writes[0]}, {'R', 0x02FA, c.reads[1]}};
        for (size_t i = 1; i < c.writes.size(); ++i) {
            expected.push_back({'W', 0x02FA, c.writes[i]});
        }
        EXPECT_EQ(model::accesses(), expected) << c.chip << "\n" << describe(model::accesses());
        EXPECT_TRUE(model::bda_reads().empty());
    }
}

TEST_F(FifoTest, ProbeWritesTheEnableValueOfItsDepth)
{
    struct Case {
        int16_t depth;
        uint8_t enable;
    };
    const Case cases[] = {{1, 0x01}, {4, 0x41}, {8, 0x81}, {14, 0xC1}, {99, 0x81}};
    for (const Case& c : cases) {
        model::reset();
        model::install(0x03F8, Chip::UART_16550A, 0xC1);
        EXPECT_EQ(is_it_16550(0x03F8, c.depth), PROBE_WAS_ON);
        EXPECT_EQ(model::writes(), (std::vector<uint8_t>{c.enable, c.enable})) << "depth " << c.depth;
        // the earlier trigger level is replaced by the one of the given depth
        EXPECT_EQ(model::fcr(0x03F8), c.enable);
    }
}

TEST_F(FifoTest, ProbeLeavesFifosAsItFoundThem)
{
    struct Case {
        Chip chip;
        uint8_t fcr_before;
        uint8_t fcr_after;
    };
    const Case cases[] = {
        {Chip::UART_16550A, 0x00, 0x00},
        {Chip::UART_16550A, 0x01, 0x81},  // on at depth 1, now on at depth 8
        {Chip::UART_16550, 0x00, 0x00},   // unusable FIFOs switched off, not left on
        {Chip::UART_16550, 0x41, 0x00},
        {Chip::UART_8250, 0x00, 0x81},  // writes to an 8250 have no effect
        {Chip::UART_16750_64, 0x00, 0x00},
        {Chip::UART_16750_64, 0xC1, 0x81},
        {Chip::UART_16650_PENDING, 0x00, 0x00},
        {Chip::UART_16650_PENDING, 0x41, 0x81},
    };
    for (const Case& c : cases) {
        model::reset();
        model::install(0x03F8, c.chip, c.fcr_before);
        is_it_16550(0x03F8, 8);
        EXPECT_EQ(model::fcr(0x03F8), c.fcr_after) << static_cast<int>(c.chip);
    }
}

}  // namespace
