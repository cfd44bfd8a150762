#include "screens/screens.h"

#include "rt/rt.h"

const char box_chars[6] = {
    '\xC9',  // top-left corner
    '\xBB',  // top-right corner
    '\xC8',  // bottom-left corner
    '\xBC',  // bottom-right corner
    '\xCD',  // horizontal line
    '\xBA',  // vertical line
};

const int16_t banner_row_count = 3;
constexpr char banner_rows[3][SCREEN_ROW_SIZE] = {
    " SILOSET ver 1.4                                                           ",
    "                                                             /? for help... ",
    "                                                                            ",
};

// Full prose rows are justified to 79 columns ending in one blank.
const int16_t help_row_count = 36;
const char help_rows[36][SCREEN_ROW_SIZE] = {
    "",
    "SILOSET switches on the FIFO buffers of the 16550A UART behind each  COM  port ",
    "that you name, and does nothing to a port whose UART has no FIFOs.",
    "",
    "Calling syntax:",
    "",
    "     SILOSET [n...] [/S | /O] [/Dn]",
    "",
    "n stands for one or more COM port numbers from 1 to 4,  separated  by  blanks: ",
    "for example, SILOSET 1 2 turns on the FIFOs of COM1 and COM2 where their chips ",
    "have them. The optional switch /S (status) shows  the  status  of  every  port ",
    "named and does not switch its FIFO on. The optional switch /O (off) turns  the ",
    "FIFOs of the ports named off again.",
    "",
    "The FIFO of a 16550A can be set to a depth of 1, 4, 8 or  14  characters:  the ",
    "number of characters that must be waiting in its receive FIFO before the  chip ",
    "interrupts the processor. A depth of 1 amounts to running the  chip  with  its ",
    "FIFO off. A depth of 1 or 4 is advised for a heavily loaded processor, and  14 ",
    "for a lightly loaded one. The default depth of 8 interrupts the processor once ",
    "8 characters are in the receive FIFO, and then leaves it the time  of  8  more ",
    "characters to answer that interrupt and empty  the  FIFO  before  anything  is ",
    "lost; this should serve most systems. The chip cannot report the depth that it ",
    "is set to, so /S can only tell that its FIFO is on; and /S  on  a  port  whose ",
    "FIFO is already on resets its depth to the default, or to the  depth  n  given ",
    "with /Dn. If you want to keep a depth of your own, give /Dn in  every  SILOSET ",
    "command, or set the environment variable  SILOSET_DEPTH  to  that  depth,  for ",
    "example with SET SILOSET_DEPTH=8 in your AUTOEXEC.BAT. SILOSET takes the depth ",
    "from the command line first, then from SILOSET_DEPTH, and last  from  its  own ",
    "default of 8. Remember it: because of  this  limitation  of  the  chip,  every ",
    "SILOSET command that finds a FIFO already on resets its depth, to the  default ",
    "of 8 unless you tell it otherwise with /Dn or SILOSET_DEPTH, even when all you ",
    "asked for was its status.",
    "",
    "On exit, ERRORLEVEL is 0 if the FIFO of the last port on the command  line  is ",
    "now off, and 1 if it is now on, so that a batch file can test the result.",
    "",
};

static constexpr size_t row_length(const char* row)
{
    size_t length = 0;
    while (row[length] != '\0') {
        ++length;
    }
    return length;
}

// Both borders are as long as row 1, which holds the "/? for help" line.
static constexpr size_t border_length = row_length(banner_rows[1]);

// A border between its two corners, the left one at box_chars[corner] and
// the right one after it.
static void draw_border(int16_t corner)
{
    rt_put_box(box_chars[corner]);
    for (size_t i = border_length; i > 0; --i) {
        rt_put_box(box_chars[4]);
    }
    rt_put_box(box_chars[corner + 1]);
    rt_putc('\n');
}

void show_banner(int16_t number)
{
    draw_border(0);
    const char* row = banner_rows[0];
    for (int16_t left = banner_row_count; left > 0; --left) {
        rt_put_box(box_chars[5]);
        // the number follows row 0 only; the other rows leave it unread
        rt_printf(row == banner_rows[0] ? "%s%d" : "%s", row, number);
        rt_put_box(box_chars[5]);
        rt_putc('\n');
        row += SCREEN_ROW_SIZE;
    }
    draw_border(2);
}

void show_help()
{
    const char* row = help_rows[0];
    for (int16_t left = help_row_count; left > 0; --left) {
        rt_printf("%s\n", row);
        row += SCREEN_ROW_SIZE;
    }
}
