/* ZARN.EXE: an MZ header, the real-mode part (entry, mode switches, the
   descriptor tables and the data DOS calls see), then the 32-bit program.
   Offsets are from the load address, which is the base of every protected-
   mode segment: a pointer is its offset in the image. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)
SECTIONS
{
  .mzheader 0 : AT(0) {
    SHORT(0x5A4D)                                  /* "MZ" */
    SHORT(__file_bytes % 512)                      /* bytes in the last page */
    SHORT((__file_bytes + 511) / 512)              /* pages */
    SHORT(0)                                       /* no relocations */
    SHORT(2)                                       /* header paragraphs */
    SHORT((__memory_end - __image_end + 15) / 16)  /* paragraphs needed beyond the file */
    SHORT(0xFFFF)                                  /* as many as there are (the start shrinks them) */
    SHORT(0)                                       /* SS, from the load segment */
    SHORT(real_stack_top)                          /* SP */
    SHORT(0)                                       /* checksum */
    SHORT(_start)                                  /* IP */
    SHORT(0)                                       /* CS, from the load segment */
    SHORT(0x1C)
    SHORT(0)
    . = 32;
  }
  .real 0 : AT(32) { *(.text.real) *(.data.real) . = ALIGN(16); __resident_end = .; }
  .text : { *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  __image_end = .;
  __file_bytes = __image_end + 32;
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  . = ALIGN(16);
  . += STACK_BYTES;
  protected_stack_top = .;
  __memory_end = .;
  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors) }
}
ASSERT(real_stack_top < 0x10000, "the real-mode part must lie in the first 64 KB")
