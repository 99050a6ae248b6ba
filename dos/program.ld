/* An MS-DOS executable (MZ) of two segments, written whole by this script:
     the header (32 bytes, no relocations),
     the code segment: start-up code first, at most 64 KiB,
     the data segment: constants, initialised data, then (not in the file) the
       uninitialised data, the heap and the stack, 64 KiB in all.
   DOS loads the code and data behind the program segment prefix and sets
   CS:IP to the code's start and SS:SP to the top of the data segment; the
   start-up code (runtime/start.S) loads DS and ES from SS. Code and data are
   linked at offset 0 of their segments and overlap in addresses; near
   pointers are offsets in the data segment, function pointers in the code
   segment. The build fails when either part outgrows its segment (real
   machines wrap offsets at 64 KiB; an emulator may not). */
OUTPUT_FORMAT(binary)
ENTRY(start)

STACK_SIZE = 0x1000;
STACK_TOP = 0xFFF0;  /* below 64 KiB, so that the 32-bit stack pointer never wraps */
MIN_HEAP = 0x2000;

SECTIONS
{
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                                 /* "MZ" */
    SHORT(__file_size % 512)                      /* bytes in the last 512-byte page */
    SHORT((__file_size + 511) / 512)              /* pages in the file */
    SHORT(0)                                      /* relocations */
    SHORT(2)                                      /* header size in paragraphs */
    SHORT(__extra_paragraphs)                     /* paragraphs needed beyond the file */
    SHORT(__extra_paragraphs)                     /* and wanted: the data segment's 64 KiB */
    SHORT(__code_paragraphs)                      /* SS, relative to the load segment */
    SHORT(STACK_TOP)                              /* SP */
    SHORT(0)                                      /* checksum */
    SHORT(start)                                  /* IP */
    SHORT(0)                                      /* CS */
    SHORT(0x1C)                                   /* offset of the (empty) relocation table */
    SHORT(0)                                      /* overlay */
    . = 32;
  }

  .text 0 : AT(32)
  {
    KEEP(*(.start))
    *(.text .text.*)
  }
  __code_paragraphs = (SIZEOF(.text) + 15) / 16;

  .data 0 : AT(32 + __code_paragraphs * 16)
  {
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  __file_size = 32 + __code_paragraphs * 16 + SIZEOF(.data);

  .bss ADDR(.data) + SIZEOF(.data) (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }
  __heap_start = __bss_end;
  __heap_end = STACK_TOP - STACK_SIZE;
  __stack_top = STACK_TOP;
  __extra_paragraphs = 0x1000 - SIZEOF(.data) / 16;

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gcc_except_table*) *(.fini_array*) }

  ASSERT(SIZEOF(.text) <= 0x10000, "the code does not fit its 64 KiB segment")
  ASSERT(__heap_start + MIN_HEAP <= __heap_end, "the data leaves too little of its 64 KiB segment for heap and stack")
}
