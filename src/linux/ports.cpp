// Port I/O and the BIOS data area on x86 Linux: ioperm for the one register
// about to be touched (never iopl), and page 0 of /dev/mem mapped read-only.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/io.h>
#include <sys/mman.h>
#include <unistd.h>

#include "linux/ports.h"
#include "rt/console.h"
#include "uart/ports.h"

static const unsigned char* low_memory;  // page 0 of physical memory, once mapped
static uint16_t granted_port;            // the one port ioperm currently allows

const char* access_hint(int error, bool root)
{
    if (error == ENOENT) {
        return "there is no device file /dev/mem, and the kernel may be built without CONFIG_DEVMEM";
    }
    if (!root) {
        return "run siloset as root";
    }
    if (error == EPERM) {
        return "the kernel refuses it even to root, as it does in lockdown mode";
    }
    return "the kernel refuses it even to root";
}

// Nothing has been written to a UART when this runs: say what failed and stop.
[[noreturn]] static void access_failed(const char* what, int error)
{
    console_flush();
    (void)dprintf(STDERR_FILENO, "siloset: %s: %s; %s.\n", what, strerror(error),
                  access_hint(error, geteuid() == 0));
    _exit(2);
}

static void grant(uint16_t port)
{
    if (port == granted_port) {
        return;
    }
    if (granted_port != 0) {
        (void)ioperm(granted_port, 1, 0);
        granted_port = 0;
    }
    if (ioperm(port, 1, 1) != 0) {
        const int error = errno;  // snprintf may change errno
        char what[64];
        // what[] holds the longest such text, so the length snprintf returns is not needed
        (void)snprintf(what, sizeof what, "cannot get access to I/O port %#x (ioperm)", port);
        access_failed(what, error);
    }
    granted_port = port;
}

uint8_t port_read(uint16_t port)
{
    grant(port);
    return inb(port);
}

void port_write(uint16_t port, uint8_t value)
{
    grant(port);
    outb(value, port);
}

uint16_t bda_word(uint16_t address)
{
    if (low_memory == nullptr) {
        // a strict /dev/mem may return zeros to read() of low RAM; mmap gives the data
        const int fd = open("/dev/mem", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            access_failed("cannot open /dev/mem to read the BIOS data area", errno);
        }
        const void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
        const int error = errno;
        close(fd);
        if (page == MAP_FAILED) {
            access_failed("cannot map the BIOS data area from /dev/mem", error);
        }
        low_memory = static_cast<const unsigned char*>(page);
    }
    // only page 0 is mapped; the program asks for the COM words at 0x400 to 0x407
    if (address > 4096 - 2) {
        return 0;
    }
    return static_cast<uint16_t>(low_memory[address] | (low_memory[address + 1] << 8));
}
