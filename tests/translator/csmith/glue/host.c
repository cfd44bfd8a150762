/* The host side of the glue: i386 Linux without a C library, so that the host
 * build sees the same headers as the DOS build and its int, long and pointers
 * are 32 bits, as int32_t, long and the types of constants are on MSP430. */
#include <stddef.h>
#include <stdint.h>

int csmith_main(int argc, char** argv);

static long system_call(long number, long a, long b, long c)
{
    long result;
    __asm__ volatile("int $0x80" : "=a"(result) : "a"(number), "b"(a), "c"(b), "d"(c) : "memory");
    return result;
}

void csmith_write(const char* bytes, size_t count)
{
    while (count != 0) {
        long written = system_call(4, 1, (long)bytes, (long)count); /* write */
        if (written <= 0) {
            system_call(1, 2, 0, 0); /* exit(2): the output cannot be trusted */
        }
        bytes += written;
        count -= (size_t)written;
    }
}

void* memcpy(void* dest, const void* src, size_t count)
{
    unsigned char* d = dest;
    const unsigned char* s = src;
    while (count-- != 0) {
        *d++ = *s++;
    }
    return dest;
}

void* memmove(void* dest, const void* src, size_t count)
{
    unsigned char* d = dest;
    const unsigned char* s = src;
    if (d < s) {
        return memcpy(dest, src, count);
    }
    while (count-- != 0) {
        d[count] = s[count];
    }
    return dest;
}

void* memset(void* dest, int c, size_t count)
{
    unsigned char* d = dest;
    while (count-- != 0) {
        *d++ = (unsigned char)c;
    }
    return dest;
}

/* The program is compiled with -fsanitize-coverage=trace-pc-guard: a count
 * of the edges it runs through, which tells before the DOS run how long that
 * will take, the same under any load. One that runs through more than
 * CSMITH_MAX_EDGES is stopped with status 125. */
static unsigned long long edges;

void __sanitizer_cov_trace_pc_guard_init(uint32_t* start, uint32_t* stop)
{
    (void)start;
    (void)stop;
}

void __sanitizer_cov_trace_pc_guard(uint32_t* guard)
{
    (void)guard;
    if (++edges > CSMITH_MAX_EDGES) {
        system_call(1, 125, 0, 0); /* exit */
    }
}

/* the count, in thousands, on standard error */
static void write_edges(void)
{
    char text[24];
    char* p = text + sizeof text;
    *--p = '\n';
    unsigned long long thousands = edges / 1000;
    do {
        *--p = (char)('0' + thousands % 10);
        thousands /= 10;
    } while (thousands != 0);
    system_call(4, 2, (long)p, (long)(text + sizeof text - p)); /* write */
}

void csmith_start(long* stack)
{
    int status = csmith_main((int)stack[0], (char**)(stack + 1));
    write_edges();
    system_call(1, status, 0, 0); /* exit */
}

/* the kernel leaves argc, then argv, at the stack pointer; the call wants the stack 16-byte aligned */
__asm__(".globl _start\n"
        "_start:\n"
        "    xorl %ebp, %ebp\n"
        "    movl %esp, %eax\n"
        "    andl $-16, %esp\n"
        "    subl $12, %esp\n"
        "    pushl %eax\n"
        "    call csmith_start\n"
        "    hlt\n");
