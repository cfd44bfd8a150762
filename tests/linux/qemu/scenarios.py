"""The runs of siloset on the emulated PC and what each must show.

Each boot is a list of scenarios run in order on one machine, so the FIFO
state that one scenario leaves is what the next one finds. Every expected text
is written out here as the program's documented messages give it.
"""

# The boxed banner that opens every run: 76 columns between the box edges.
BANNER = (
    "╔" + "═" * 76 + "╗\n"
    "║ SILOSET ver 1.4" + " " * 59 + "0║\n"
    "║" + " " * 61 + "/? for help... ║\n"
    "║" + " " * 76 + "║\n"
    "╚" + "═" * 76 + "╝\n"
)

HELP = object()  # stands for the help text, which check_help judges

BAD_DEPTH_SWITCH = "Error. Invalid FIFO depth. Must be 1,4,8 or 14. Program aborted...\a\n"
BAD_DEPTH_ENVIRONMENT = (
    "Error. Invalid SILOSET_DEPTH value in environment.\n"
    "Must be 1,4,8 or 14. Program aborted...\a\n"
)
NO_DEV_MEM = (
    "siloset: cannot open /dev/mem to read the BIOS data area: Permission denied;"
    " run siloset as root.\n"
)
LOCKED_DOWN = (
    "siloset: cannot open /dev/mem to read the BIOS data area: Operation not permitted;"
    " the kernel refuses it even to root, as it does in lockdown mode.\n"
)

# Writes to base + 2 for one port by the run's mode and the FIFO state the probe
# finds; "E" is the enable value of the run's depth.
FCR_WRITES = {
    ("enable", "off"): ["E", 0x00, "E"],
    ("enable", "on"): ["E", "E", "E"],
    ("off", "off"): ["E", 0x00],
    ("off", "on"): ["E", "E", 0x00],
    ("status", "off"): ["E", 0x00],
    ("status", "on"): ["E", "E"],
}
ENABLE_VALUE = {1: 0x01, 4: 0x41, 8: 0x81, 14: 0xC1}

# QEMU's 16550A with no interrupt pending: IIR bit 0 set, bits 7-6 the FIFO state.
IIR = {"off": 0x01, "on": 0xC1}


def scenario(name, args, out, status, mode=None, depth=8, found=(), env=None, user=None, err="",
             program="siloset", stdin_closed=False, setup=None):
    """One run: PROGRAM ARGS (with ENV, as USER, standard input closed or
    /dev/null, after the shell command SETUP); FOUND is the FIFO state of each
    port it probes, in command-line order. Only siloset opens with the banner."""
    return {
        "name": name,
        "program": program,
        "args": args,
        "env": env or {},
        "user": user,
        "stdin_closed": stdin_closed,
        "setup": setup,
        "stdout": out,
        "stderr": err,
        "status": status,
        "mode": mode,
        "depth": depth,
        "found": list(found),
    }


# Four UARTs: SeaBIOS fills COM1-COM4 with 3F8, 2F8, 3E8 and 2E8. The kernel's
# console keeps COM1's FIFOs on; COM2-COM4 start with theirs off.
FOUR_PORTS = [
    scenario("help-empty", [], HELP, 0),
    scenario("help-beside-ports", ["2", "/O", "-?"], HELP, 0),
    scenario(
        "keyword",
        ["Fum", "2", "/D3"],
        "SILOSET-FUM -very funny.....\n",
        0,
    ),
    scenario(
        "status-com2-off",
        ["2", "/S"],
        "COM2's UART at #02F8 is a 16550A with its FIFOs OFF.\n",
        0,
        mode="status",
        found=["off"],
    ),
    scenario(
        "enable-com2",
        ["2"],
        "COM2's UART at #02F8 is a 16550A with its FIFOs NOW ON (depth=8).\n",
        1,
        mode="enable",
        found=["off"],
    ),
    scenario(
        "status-com2-on-com3-off",
        ["2", "3", "/S"],
        "COM2's UART at #02F8 is a 16550A with its FIFOs ON (depth reset to 8).\n"
        "COM3's UART at #03E8 is a 16550A with its FIFOs OFF.\n",
        0,
        mode="status",
        found=["on", "off"],
    ),
    scenario(
        "enable-com2-again-depth-switch",
        ["2", "/D14"],
        "COM2's UART at #02F8 is a 16550A with its FIFOs already ON (depth reset to 14).\n",
        1,
        mode="enable",
        depth=14,
        found=["on"],
    ),
    scenario(
        "enable-com3-depth-environment",
        ["3"],
        "COM3's UART at #03E8 is a 16550A with its FIFOs NOW ON (depth=4).\n",
        1,
        mode="enable",
        depth=4,
        found=["off"],
        env={"SILOSET_DEPTH": "4"},
    ),
    scenario(
        "enable-com4-depth-switch-over-environment",
        ["4", "/d1"],
        "COM4's UART at #02E8 is a 16550A with its FIFOs NOW ON (depth=1).\n",
        1,
        mode="enable",
        depth=1,
        found=["off"],
        env={"SILOSET_DEPTH": "12"},
    ),
    scenario(
        "status-com3-com4-depth-environment",
        ["3", "4", "/S"],
        "COM3's UART at #03E8 is a 16550A with its FIFOs ON (depth reset to 14).\n"
        "COM4's UART at #02E8 is a 16550A with its FIFOs ON (depth reset to 14).\n",
        1,
        mode="status",
        depth=14,
        found=["on", "on"],
        env={"SILOSET_DEPTH": "14"},
    ),
    scenario(
        "off-com2-com3-com4-off-wins",
        ["/S", "2", "3", "4", "/O"],
        "COM2's UART at #02F8 is a 16550A with its FIFOs NOW OFF.\n"
        "COM3's UART at #03E8 is a 16550A with its FIFOs NOW OFF.\n"
        "COM4's UART at #02E8 is a 16550A with its FIFOs NOW OFF.\n",
        0,
        mode="off",
        found=["on", "on", "on"],
    ),
    scenario(
        "off-com2-already-off",
        ["2", "-O"],
        "COM2's UART at #02F8 is a 16550A with its FIFOs already OFF.\n",
        0,
        mode="off",
        found=["off"],
    ),
    scenario(
        "status-com1-console",
        ["1", "/S"],
        "COM1's UART at #03F8 is a 16550A with its FIFOs ON (depth reset to 8).\n",
        1,
        mode="status",
        found=["on"],
    ),
    scenario(
        "invalid-ports",
        ["0", "5", "COM2"],
        "COM0 is invalid. Must be 1,2,3 or 4.\a\n"
        "COM5 is invalid. Must be 1,2,3 or 4.\a\n"
        "COMCOM2 is invalid. Must be 1,2,3 or 4.\a\n",
        0,
    ),
    scenario(
        "last-argument-decides-status",
        ["2", "9"],
        "COM2's UART at #02F8 is a 16550A with its FIFOs NOW ON (depth=8).\n"
        "COM9 is invalid. Must be 1,2,3 or 4.\a\n",
        0,
        mode="enable",
        found=["off"],
    ),
    scenario("bad-depth-switch", ["2", "/D3"], BAD_DEPTH_SWITCH, 1),
    scenario(
        "bad-depth-environment",
        ["2", "/S"],
        BAD_DEPTH_ENVIRONMENT,
        1,
        env={"SILOSET_DEPTH": "12"},
    ),
    scenario("unprivileged", ["2", "/O"], "", 2, user="tester", err=NO_DEV_MEM),
    scenario(
        "com2-still-on-after-unprivileged",
        ["2", "/S"],
        "COM2's UART at #02F8 is a 16550A with its FIFOs ON (depth reset to 8).\n",
        1,
        mode="status",
        found=["on"],
    ),
    # /dev/mem then opens as descriptor 0
    scenario(
        "standard-input-closed",
        ["2", "/S"],
        "COM2's UART at #02F8 is a 16550A with its FIFOs ON (depth reset to 8).\n",
        1,
        mode="status",
        found=["on"],
        stdin_closed=True,
    ),
    # the port layer itself: the words at the end of its one page (bytes 11 22 33
    # planted at 0FFD), and which ports stay open as it moves from one to another
    scenario(
        "port-layer",
        [],
        "COM1 to COM4: 03F8 02F8 03E8 02E8\n"
        "word at 0FFD: 2211\n"
        "word at 0FFE: 3322\n"
        "word at 0FFF: 0000\n"
        "word at 1000: 0000\n"
        "word at FFFF: 0000\n"
        "after 0080 and then 0084: 0080 closed, 0084 open, 0085 closed\n"
        "after 0084 twice: 0084 open\n",
        0,
        program="ports_check",
    ),
    # last, since nothing lifts a lockdown: root is refused too, and told so
    scenario(
        "root-under-lockdown",
        ["2", "/O"],
        "",
        2,
        err=LOCKED_DOWN,
        setup="echo integrity >/sys/kernel/security/lockdown",
    ),
]

# Two UARTs, at 3F8 and 3E8 (QEMU's second slot left empty): SeaBIOS packs the
# words, so COM2 is the UART at 3E8 and COM3 and COM4 read 0.
TWO_PORTS = [
    scenario(
        "packed-bios-words",
        ["2", "3", "4"],
        "COM2's UART at #03E8 is a 16550A with its FIFOs NOW ON (depth=8).\n"
        "COM3 is not installed in BIOS equipment area. Suggest running PORTSEAT first.\a\n"
        "COM4 is not installed in BIOS equipment area. Suggest running PORTSEAT first.\a\n",
        0,
        mode="enable",
        found=["off"],
    ),
    scenario(
        "absent-port-then-present",
        ["4", "2", "/S"],
        "COM4 is not installed in BIOS equipment area. Suggest running PORTSEAT first.\a\n"
        "COM2's UART at #03E8 is a 16550A with its FIFOs ON (depth reset to 8).\n",
        1,
        mode="status",
        found=["on"],
    ),
]

BOOTS = {"four-ports": FOUR_PORTS, "two-ports": TWO_PORTS}
