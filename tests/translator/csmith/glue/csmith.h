/* What a Csmith program includes: Csmith's own csmith.h (its checksum), with
 * a platform and safe arithmetic of ours, the same for the host and DOS. */
#ifndef CSMITH_GLUE_CSMITH_H
#define CSMITH_GLUE_CSMITH_H

#include <stdint.h>
#include <stdio.h>

#include "safe_ops.h"

/* Csmith's platform headers print with %X (a 32-bit int) or write to an
 * MSP430 board's magic address; its safe_math.h assumes a 32-bit int */
#define PLATFORM_GENERIC_H
#define PLATFORM_MSP430_H
#define SAFE_MATH_H

static void platform_main_begin(void) {}

static void platform_main_end(uint32_t crc, int flag)
{
    (void)flag;
    printf("checksum = %lX\n", (unsigned long)crc);
}

#include_next "csmith.h"

#endif
