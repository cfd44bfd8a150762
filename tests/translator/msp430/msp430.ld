/* The simulator's image: code from 0200h, above the byte registers where
   mspdebug's console lies, then the constants, the data and the bss; the
   stack grows down from FF80h, below the vectors, and needs 8 KB. */
ENTRY(_start)
SECTIONS
{
  . = 0x200;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(2);
    __bss_end = .;
  }
  ASSERT(__bss_end <= 0xDF80, "the image leaves less than 8 KB for the stack")
  __stack_top = 0xFF80;
  .vectors 0xFFFE : { KEEP(*(.vectors)) }
  /DISCARD/ : { *(.note*) *(.comment) }
}
