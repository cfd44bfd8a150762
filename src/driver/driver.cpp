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
    const ProbeResult probe = is_it_16550(base, depth);
    // every line begins with the port and its base; a 16550A's line goes on
    // with the same words, and ends by what was done to its FIFOs
    const char* chip = "is a 16550A with its FIFOs ";
    const char* ending;
    int16_t on = 0;
    if (probe == PROBE_NO_FIFO) {
        chip = "";
        ending = "does not have FIFOs.\n";
    } else if (action_mode == MODE_OFF) {
        ending = "already OFF.\n";
        if (probe == PROBE_WAS_ON) {
            fifo_disable(base);
            ending = "NOW OFF.\n";
        }
    } else if (action_mode == MODE_STATUS) {
        ending = "OFF.\n";
        if (probe == PROBE_WAS_ON) {
            ending = "ON (depth reset to %d).\n";
            on = 1;
        }
    } else {
        fifo_enable(base, depth);
        ending = probe == PROBE_WAS_OFF ? "NOW ON (depth=%d).\n" : "already ON (depth reset to %d).\n";
        on = 1;
    }
    rt_printf("COM%1d's UART at #%04X %s", port, static_cast<unsigned>(base), chip);
    rt_printf(ending, depth);  // the endings without a %d leave the depth unread
    return on;
}

// The run's depth from /d, /D, SILOSET_DEPTH or the default; 0 after a bad one,
// whose message has then been printed.
static int16_t resolve_depth()
{
    long depth = DEFAULT_DEPTH;
    const char* what = "SILOSET_DEPTH value in environment.\n";
    if (switch_value('d', depth_text, depth_text_size) != nullptr ||
        switch_value('D', depth_text, depth_text_size) != nullptr) {
        // the environment is not read when a depth switch is given
        depth = text_to_long(depth_text);
        what = "FIFO depth. ";
    } else {
        (void)env_number("SILOSET_DEPTH", &depth);  // not set: depth stays the default
    }
    if (!is_valid_depth(depth)) {
        rt_printf("Error. Invalid %sMust be 1,4,8 or 14. Program aborted...\a\n", what);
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
    // in this order, so that /O wins over /S
    static const char mode_letters[] = "sSoO";
    for (int16_t i = 0; i < 4; ++i) {
        if (switch_present(mode_letters[i]) != 0) {
            action_mode = i < 2 ? MODE_STATUS : MODE_OFF;
        }
    }
    // all switch searches are done: the walk owns the scanner's cursor now
    int16_t result = 0;
    for (const char* arg = first_arg(); arg != nullptr; arg = next_arg()) {
        result = 0;
        if (arg[0] >= '1' && arg[0] <= '4') {
            result = process_port(static_cast<int16_t>(arg[0] - '0'), depth);
        } else {
            rt_printf("COM%s is invalid. Must be 1,2,3 or 4.\a\n", arg);
        }
    }
    return result;
}
