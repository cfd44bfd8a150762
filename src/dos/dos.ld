/* A .COM program: one flat image loaded at 0100h, after the PSP; the bss
   follows it in memory and takes no room in the file. Linked with
   --oformat elf32-i386 it gives the same layout as ELF, with symbols. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  psp = 0;
  . = 0x100;
  .text : {
    KEEP(*(.text.start))
    *(.text .text.*)
  }
  .rodata : {
    KEEP(*(.rodata.start))
    *(.rodata .rodata.*)
  }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    /* the stack above starts on a word */
    . = ALIGN(2);
  }
  _end = .;
  __bss_size = _end - __bss_start;
  /DISCARD/ : { *(.eh_frame*) *(.note*) *(.comment) }
}
