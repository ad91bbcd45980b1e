/* The sections of setup-stub.exe: fewer than the linker's own layout makes, since each
   section is padded to the file alignment (512 bytes) in the file.

   - The program's writable data shares one section with the import tables, which the
     loader writes too. The tables come first: the linker takes the import directory
     from the start of the section named .idata.
   - Call frame information (.eh_frame) is dropped: nothing throws, no unwinder is
     linked, and the program starts without the runtime's start-up code, the only code
     that would register it.
   - The runtime's start-up sections (.ctors, .dtors, .CRT$..., .tls) have no place
     here: the program starts in program_start, which runs none of them, and the link
     (--orphan-handling=error) fails should an object bring one.

   The client section that a setup program carries is added after the last section
   (.reloc) by the pack tool. */
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);

  /* Code: readable, executable. */
  .text __image_base__ + __section_alignment__ :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
  }

  /* Constants: read-only. */
  .rdata BLOCK(__section_alignment__) :
  {
    *(.rdata)
    *(SORT(.rdata$*))
  }

  /* The import tables, then the program's initialised data: readable, writable. The
     tables are sorted by the name of their import library's members, which orders each
     library's head, entries and tail; five zero words end the import directory. */
  .idata BLOCK(__section_alignment__) :
  {
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    KEEP (SORT(*)(.idata$4))
    __IAT_start__ = .;
    KEEP (SORT(*)(.idata$5))
    __IAT_end__ = .;
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$7))
    *(.data)
    *(SORT(.data$*))
  }

  /* Data that starts as zeros: no bytes in the file. */
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss)
    *(COMMON)
  }

  /* The resources (the icon, the manifest, the version). */
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
  }

  /* The base relocations, which address space randomisation needs. */
  .reloc BLOCK(__section_alignment__) :
  {
    *(.reloc)
  }

  /DISCARD/ :
  {
    *(.eh_frame)
    *(.debug_*)      /* the program is stripped (-s) */
    *(.rdata$zzz)    /* the compiler's name and version */
    *(.drectve)      /* the linker directives of the objects */
    *(.gnu.lto_*)    /* the objects' link-time code, already compiled */
  }
}
