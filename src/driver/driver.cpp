#include "driver/driver.h"

#include "cmdline/scanner.h"
#include "driver/depth_text.h"
#include "rt/rt.h"
#include "screens/screens.h"
#include "uart/fifo.h"

ActionMode action_mode;

static bool is_valid_depth(long depth)
{
    return depth == 1 || depth == 4 || depth == 8 || depth == 14;
}

int16_t process_port(int16_t port, int16_t depth)
{
    const uint16_t base = com_base(port);
    if (base == 0) {
        rt_printf("COM%1d is not installed in BIOS equipment area. Suggest running PORTSEAT first.\a\n",
                  port);
        return 0;
    }
    const unsigned shown_base = base;
    const ProbeResult probe = is_it_16550(base, depth);
    if (probe == PROBE_NO_FIFO) {
        rt_printf("COM%1d's UART at #%04X does not have FIFOs.\n", port, shown_base);
        return 0;
    }
    if (action_mode == MODE_OFF) {
        if (probe == PROBE_WAS_ON) {
            fifo_disable(base);
            rt_printf("COM%1d's UART at #%04X is a 16550A with its FIFOs NOW OFF.\n", port, shown_base);
        } else {
            rt_printf("COM%1d's UART at #%04X is a 16550A with its FIFOs already OFF.\n", port, shown_base);
        }
        return 0;
    }
    if (action_mode == MODE_STATUS) {
        if (probe == PROBE_WAS_ON) {
            rt_printf("COM%1d's UART at #%04X is a 16550A with its FIFOs ON (depth reset to %d).\n", port,
                      shown_base, depth);
            return 1;
        }
        rt_printf("COM%1d's UART at #%04X is a 16550A with its FIFOs OFF.\n", port, shown_base);
        return 0;
    }
    fifo_enable(base, depth);
    if (probe == PROBE_WAS_OFF) {
        rt_printf("COM%1d's UART at #%04X is a 16550A with its FIFOs NOW ON (depth=%d).\n", port, shown_base,
                  depth);
    } else {
        rt_printf("COM%1d's UART at #%04X is a 16550A with its FIFOs already ON (depth reset to %d).\n", port,
                  shown_base, depth);
    }
    return 1;
}

// The run's depth from /d, /D, SILOSET_DEPTH or the default; 0 after a bad one,
// whose message has then been printed.
static int16_t resolve_depth()
{
    const char* switch_text = switch_value('d', depth_text, depth_text_size);
    if (switch_text == nullptr) {
        switch_text = switch_value('D', depth_text, depth_text_size);
    }
    if (switch_text != nullptr) {
        const long depth = text_to_long(depth_text);
        if (!is_valid_depth(depth)) {
            rt_printf("Error. Invalid FIFO depth. Must be 1,4,8 or 14. Program aborted...\a\n");
            return 0;
        }
        return static_cast<int16_t>(depth);
    }
    long depth = DEFAULT_DEPTH;
    if (env_number("SILOSET_DEPTH", &depth) != 0 && !is_valid_depth(depth)) {
        rt_printf("Error. Invalid SILOSET_DEPTH value in environment.\n"
                  "Must be 1,4,8 or 14. Program aborted...\a\n");
        return 0;
    }
    return static_cast<int16_t>(depth);
}

int siloset_main(int16_t argc, char** argv)
{
    args_init(argc, argv);
    show_banner(0);
    if (switch_present('?') != 0 || argc <= 1) {
        show_help();
        return 0;
    }
    action_mode = MODE_ENABLE;
    const char* first = first_arg();
    if (first != nullptr && text_equal_nocase(first, "FUM") != 0) {
        rt_printf("SILOSET-FUM -very funny.....\n");
        return 0;
    }
    const int16_t depth = resolve_depth();
    if (depth == 0) {
        return 1;
    }
    if (switch_present('s') != 0 || switch_present('S') != 0) {
        action_mode = MODE_STATUS;
    }
    if (switch_present('o') != 0 || switch_present('O') != 0) {
        action_mode = MODE_OFF;
    }
    // all switch searches are done: the walk owns the scanner's cursor now
    int16_t result = 0;
    for (const char* arg = first_arg(); arg != nullptr; arg = next_arg()) {
        if (arg[0] >= '1' && arg[0] <= '4') {
            result = process_port(static_cast<int16_t>(arg[0] - '0'), depth);
        } else {
            rt_printf("COM%s is invalid. Must be 1,2,3 or 4.\a\n", arg);
            result = 0;
        }
    }
    return result;
}
