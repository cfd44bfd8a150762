// The Linux port layer (src/linux/ports.cpp) where it really runs: as root on
// the emulated PC of tests/linux/qemu, with /dev/mem and the I/O ports. Prints
// what it finds, one fact a line, for the scenario to compare: the BIOS words,
// the words at the end of the one page it maps, and which ports a process may
// still touch once the layer has moved on from one to another.
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/io.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>

#include "uart/ports.h"

namespace {

// Bytes planted at the end of page 0, which the kernel keeps for itself and no one reads.
constexpr unsigned PLANTED_AT = 0xFFD;
constexpr unsigned char PLANTED[3] = {0x11, 0x22, 0x33};

// "open" when a process that read first and then second through the layer can still
// read port itself, "closed" when the processor refuses it.
const char* after_moving_on(uint16_t first, uint16_t second, uint16_t port)
{
    const pid_t child = fork();
    if (child == 0) {
        (void)port_read(first);
        (void)port_read(second);
        (void)inb(port);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return "open";
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV ? "closed" : "neither open nor closed";
}

}  // namespace

int main()
{
    const int fd = open("/dev/mem", O_RDWR);
    void* page = fd < 0 ? MAP_FAILED : mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (page == MAP_FAILED) {
        perror("ports_check: /dev/mem");
        return 1;
    }
    auto* low = static_cast<unsigned char*>(page);
    unsigned char kept[sizeof PLANTED];
    for (unsigned i = 0; i < sizeof PLANTED; ++i) {
        kept[i] = low[PLANTED_AT + i];
        low[PLANTED_AT + i] = PLANTED[i];
    }

    printf("COM1 to COM4: %04X %04X %04X %04X\n", bda_word(0x400), bda_word(0x402), bda_word(0x404),
           bda_word(0x406));
    for (const uint16_t address : {0x0FFD, 0x0FFE, 0x0FFF, 0x1000, 0xFFFF}) {
        printf("word at %04X: %04X\n", address, bda_word(address));
    }
    for (unsigned i = 0; i < sizeof PLANTED; ++i) {
        low[PLANTED_AT + i] = kept[i];
    }

    // ports no device answers: 80h is the POST code port, 84h and 85h are no DMA page register
    printf("after 0080 and then 0084: 0080 %s, 0084 %s, 0085 %s\n", after_moving_on(0x80, 0x84, 0x80),
           after_moving_on(0x80, 0x84, 0x84), after_moving_on(0x80, 0x84, 0x85));
    printf("after 0084 twice: 0084 %s\n", after_moving_on(0x84, 0x84, 0x84));
    return 0;
}
