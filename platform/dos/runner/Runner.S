# ZARN.EXE's real-mode part: the checks at start, the switch to flat 32-bit
# protected mode, the way back to real mode for every DOS, BIOS and XMS
# call, the break and critical-error handlers, and the report of a
# processor fault.
#
# Every protected-mode segment has the load address as its base and a 4 GB
# limit, so a pointer is an offset in the image and memory anywhere else is
# reached at (linear address - base), modulo 2^32. Interrupts are off while
# in protected mode; they are served whenever the program is in real mode:
# in each DOS or BIOS call, and in the short real-mode window the statement
# loop's periodic poll opens.

        .set CODE32, 0x08
        .set DATA32, 0x10
        .set CODE16, 0x18
        .set DATA16, 0x20

        .section .text.real,"ax",@progbits
        .code16
        .globl _start
_start:                                 # CS = load segment, DS = ES = PSP
        movw    %ds, %ax
        movw    %cs, %bx
        movw    %bx, %ds
        movw    %ax, psp_segment
        movw    %bx, real_cs
        movw    %es:2, %dx              # the segment just past our memory block
        movw    %dx, memory_top_segment

        # A 386 or later: FLAGS bits 12-15 stay set on an 8086 and cannot be
        # set on a 286 in real mode.
        pushf
        popw    %cx
        movw    %cx, %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      no_386
        movw    %cx, %ax
        orw     $0xF000, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        pushw   %cx
        popf
        testw   $0xF000, %ax
        jz      no_386

        # Already in protected mode under a memory manager (virtual-8086).
        smsw    %ax
        testb   $1, %al
        jnz     in_v86

        # An XMS driver, for the heap and for A20; without one, raw extended
        # memory (its size from INT 15h AH=88h) with A20 enabled here. Not
        # beside a DPMI host (INT 2Fh AX=1687h gives AX=0): it would lend
        # the same memory to its clients, ZARN's children among them.
        movw    $0x4300, %ax
        int     $0x2F
        cmpb    $0x80, %al
        je      with_xms
        movw    $0x1687, %ax
        int     $0x2F
        testw   %ax, %ax
        jz      dpmi_raw
        movb    $0x88, %ah
        clc
        int     $0x15
        jc      no_xms
        testw   %ax, %ax
        jz      no_xms
        movw    %ax, extended_kb
        call    a20_enable
        jc      no_a20_raw
        jmp     handlers
with_xms:
        movw    $0x4310, %ax
        int     $0x2F
        movw    %bx, xms_entry
        movw    %es, xms_entry+2
        movb    $0x03, %ah              # global enable A20
        lcall   *xms_entry
        cmpw    $1, %ax
        jne     no_a20

handlers:
        # Break and critical-error handlers; INT 1Bh is put back at the end
        # (DOS restores 23h and 24h from the PSP itself).
        movw    $0x351B, %ax
        int     $0x21
        movw    %bx, old_int1b
        movw    %es, old_int1b+2
        movw    $0x251B, %ax
        movw    $on_keyboard_break, %dx
        int     $0x21
        movw    $0x2523, %ax
        movw    $on_break, %dx
        int     $0x21
        movw    $0x2524, %ax
        movw    $on_critical_error, %dx
        int     $0x21

        # Segment bases and the tables' linear addresses.
        movw    %cs, %ax
        movzwl  %ax, %eax
        shll    $4, %eax
        movl    %eax, image_base
        movw    $gdt+8, %si
        movw    $4, %cx
1:      movw    %ax, 2(%si)
        movl    %eax, %edx
        shrl    $16, %edx
        movb    %dl, 4(%si)
        movb    %dh, 7(%si)
        addw    $8, %si
        loop    1b
        movl    image_base, %eax
        addl    $gdt, %eax
        movl    %eax, gdt_pointer+2
        movl    image_base, %eax
        addl    $idt, %eax
        movl    %eax, idt_pointer+2

        # The interrupt table: a gate for each processor exception.
        xorl    %ebx, %ebx
        movw    $idt, %di
2:      movl    fault_entries(,%ebx,4), %eax
        movw    %ax, (%di)
        movw    $CODE32, 2(%di)
        movw    $0x8E00, 4(%di)
        shrl    $16, %eax
        movw    %ax, 6(%di)
        addw    $8, %di
        incl    %ebx
        cmpl    $32, %ebx
        jb      2b

        cli
        lgdtl   gdt_pointer
        lidtl   idt_pointer
        movl    %cr0, %eax
        orb     $1, %al
        movl    %eax, %cr0
        ljmpl   $CODE32, $protected_start

no_386: movw    $message_no_386, %dx
        movb    $1, %al
        jmp     refuse
in_v86: movw    $message_v86, %dx
        movb    $2, %al
        jmp     refuse
no_xms: movw    $message_no_xms, %dx
        movb    $3, %al
        jmp     refuse
no_a20: movw    $message_no_a20, %dx
        movb    $3, %al
        jmp     refuse
no_a20_raw:
        movw    $message_no_a20_raw, %dx
        movb    $3, %al
        jmp     refuse
dpmi_raw:
        movw    $message_dpmi_raw, %dx
        movb    $3, %al
refuse: pushw   %cs
        popw    %ds
        movb    %al, %bl
        movb    $0x09, %ah
        int     $0x21
        movb    %bl, %al
        movb    $0x4C, %ah
        int     $0x21

# A20 on without an XMS driver: the fast gate (port 92h), then the keyboard
# controller's output port. CF set when memory still wraps at 1 MB.
a20_enable:
        call    a20_wraps
        jne     9f
        inb     $0x92, %al
        orb     $2, %al
        andb    $0xFE, %al              # bit 0 would reset the machine
        outb    %al, $0x92
        call    a20_settle
        jne     9f
        call    kbc_wait
        movb    $0xD1, %al              # write the output port
        outb    %al, $0x64
        call    kbc_wait
        movb    $0xDF, %al              # A20 on
        outb    %al, $0x60
        call    kbc_wait
        call    a20_settle
        jne     9f
        stc
        ret
9:      clc
        ret
a20_settle:                             # ZF clear as soon as memory stops wrapping
        movw    $0x1000, %cx
1:      call    a20_wraps
        jne     2f
        loop    1b
2:      ret
kbc_wait:                               # until the controller's input buffer is empty
        movw    $0xFFFF, %cx
1:      inb     $0x64, %al
        testb   $2, %al
        jz      2f
        loop    1b
2:      ret
# ZF set when linear 100500h is linear 500h: a byte written at one shows
# at the other. Both bytes are put back.
a20_wraps:
        pushw   %ds
        pushw   %es
        pushw   %ax
        pushw   %bx
        xorw    %ax, %ax
        movw    %ax, %ds
        decw    %ax
        movw    %ax, %es
        movb    %ds:0x500, %bh
        movb    %es:0x510, %bl
        movb    $0x55, %ds:0x500
        movb    $0xAA, %es:0x510
        cmpb    $0xAA, %ds:0x500
        movb    %bl, %es:0x510
        movb    %bh, %ds:0x500
        popw    %bx
        popw    %ax
        popw    %es
        popw    %ds
        ret

# INT 1Bh, from the BIOS on Ctrl-Break. The BIOS has also set bit 7 of its
# break byte (0040:0071), and DOS turns that bit into an INT 23h at its next
# call: one key would be two breaks, the second stopping whatever runs
# next. The handler takes the bit back, except while a child program runs:
# that break is the child's, and DOS hands it on to the child's INT 23h.
on_keyboard_break:
        cmpb    $0, %cs:child_running
        jne     on_break
        pushw   %ds
        pushw   $0x40
        popw    %ds
        andb    $0x7F, 0x71
        popw    %ds
# INT 23h (and INT 1Bh): a break only sets the flag, which the
# protected-mode side turns into breakPending; DOS carries on with what it
# was doing.
on_break:
        movb    $1, %cs:break_flag
        iret

# INT 24h: never ask; the failing call returns with an error (AL = 3, fail),
# which the platform reads as access denied.
on_critical_error:
        movb    $3, %al
        iret

        .code32
protected_start:
        movw    $DATA32, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %fs
        movw    %ax, %gs
        movw    %ax, %ss
        movl    $protected_stack_top, %esp
        cld
        fninit
        fldcw   fpu_control             # doubles round to 53 bits, as on the host
        movl    $__bss_start, %edi
        movl    $__bss_end, %ecx
        subl    %edi, %ecx
        xorl    %eax, %eax
        rep stosb
        movl    $__init_array_start, %esi
3:      cmpl    $__init_array_end, %esi
        jae     4f
        call    *(%esi)
        addl    $4, %esi
        jmp     3b
4:      call    main
        pushl   %eax
        call    exit

# void real_call(int what, RealRegs* regs): regs = {eax, ebx, ecx, edx, esi,
# edi, ebp, u16 ds, es, flags}, in and out. what: 0..255 INT what; 0x100 a
# far call of the XMS driver; 0x102 the end (INT 1Bh put back, then INT 21h
# with the registers); 0x103 the swap-out EXEC below.
        .globl real_call
real_call:
        pushal
        movl    36(%esp), %eax
        movl    %eax, call_what
        movl    40(%esp), %esi
        movl    $call_regs, %edi
        movl    $34, %ecx
        rep movsb
        movl    %esp, protected_esp
        ljmp    $CODE16, $to_16
        .code16
to_16:  movw    $DATA16, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %fs
        movw    %ax, %gs
        movw    %ax, %ss
        movl    $real_stack_top, %esp   # before any push: SP would be the low half of the 32-bit ESP
        lidtl   real_idt_pointer
        movl    %cr0, %eax
        andb    $0xFE, %al
        movl    %eax, %cr0
        pushw   %cs:real_cs
        pushw   $in_real
        lret
in_real:
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %ss
        movl    $real_stack_top, %esp
        movb    call_what, %al
        movb    %al, int_instruction+1  # INT n with n patched in
        jmp     5f                      # past the prefetched bytes
5:      movl    call_regs+0, %eax
        movl    call_regs+4, %ebx
        movl    call_regs+8, %ecx
        movl    call_regs+12, %edx
        movl    call_regs+16, %esi
        movl    call_regs+20, %edi
        movl    call_regs+24, %ebp
        pushw   call_regs+28            # ds
        movw    call_regs+30, %es
        cmpw    $0x100, call_what
        je      xms_call
        cmpw    $0x102, call_what
        je      the_end
        cmpw    $0x103, call_what
        je      swap_exec
        popw    %ds
        sti
int_instruction:
        int     $0x21
        jmp     back
xms_call:
        popw    %ds
        sti
        lcall   *%cs:xms_entry
        jmp     back
the_end:
        pushw   %ax
        pushw   %ds
        movw    %cs:old_int1b+2, %ds
        movw    %cs:old_int1b, %dx
        movw    $0x251B, %ax
        int     $0x21
        popw    %ds
        popw    %ax
        popw    %ds
        int     $0x21
        jmp     back

# The swap-out EXEC (what 0x103). Everything it uses lies in this resident
# part; the protected-mode side has filled the swap_ fields below: the two
# XMS moves, the paragraph counts, the path, tail, blocks of the EXEC.
# 1. the image above the resident part goes to XMS; 2. the DOS block shrinks
# to the resident part; 3. EXEC; 4. the block grows back; 5. the image comes
# back. swap_status: 0 done (swap_result: AX of EXEC), 1 the image could not
# be saved, 2 EXEC failed (swap_result: the DOS error), 3 the block could
# not shrink.
swap_exec:
        popw    %ds
        pushw   %cs
        popw    %ds
        sti
        movw    $swap_out_move, %si     # 1.
        call    swap_move
        movw    $1, swap_status
        cmpw    $1, %ax
        jne     back
        movw    psp_segment, %es        # 2.
        movw    swap_resident_paragraphs, %bx
        movb    $0x4A, %ah
        int     $0x21
        movw    $3, swap_status
        jc      back                    # nothing was lost: the image is still in place
        cmpl    $0, xms_entry           # raw memory: the hook keeps the child below the shell
        jne     6f
        movw    $0x3515, %ax
        int     $0x21
        movw    %bx, old_int15
        movw    %es, old_int15+2
        movw    $0x2515, %ax
        movw    $int15_hook, %dx
        int     $0x21
6:      pushw   %cs                     # 3.
        popw    %es
        movw    $swap_path, %dx
        movw    $swap_block, %bx
        movb    $1, child_running
        movw    $0x4B00, %ax
        int     $0x21
        cli
        movw    %cs, %bx                # EXEC may not keep SS:SP
        movw    %bx, %ss
        movl    $real_stack_top, %esp
        movw    %bx, %ds
        movb    $0, child_running
        sti
        movw    %ax, swap_result
        movw    $0, swap_status
        jnc     7f
        movw    $2, swap_status
7:      pushw   %ds                     # a Ctrl-Break the child left to DOS is not the shell's
        pushw   $0x40
        popw    %ds
        andb    $0x7F, 0x71
        popw    %ds
        cmpl    $0, xms_entry
        jne     8f
        pushw   %ds
        movw    $0x2515, %ax
        ldsw    old_int15, %dx
        int     $0x21
        popw    %ds
        call    a20_enable              # in case the child turned it off
8:      movw    psp_segment, %es        # 4.
        movw    swap_full_paragraphs, %bx
        movb    $0x4A, %ah
        int     $0x21
        jc      swap_lost
        movw    $swap_in_move, %si      # 5.
        call    swap_move
        cmpw    $1, %ax
        jne     swap_lost
        jmp     back
swap_lost:                              # the child kept the memory (a TSR): no way back
        movw    $message_swap_lost, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4CFF, %ax
        int     $0x21

# A move of the image (SI: the move; AX = 1 when done): with the XMS driver
# an XMS move; without it SI holds source, target (linear) and length, and
# the BIOS block move (INT 15h AH=87h) copies 64 KB at a time.
swap_move:
        cmpl    $0, xms_entry
        je      1f
        movb    $0x0B, %ah
        lcall   *xms_entry
        ret
1:      movl    8(%si), %ecx
        movl    4(%si), %edi
        movl    (%si), %esi
2:      movl    %ecx, %ebx
        cmpl    $0x10000, %ebx
        jbe     3f
        movl    $0x10000, %ebx
3:      movl    %esi, %eax
        movl    %eax, raw_gdt+0x12      # base 0-23 (byte 5 is the access byte)
        shrl    $24, %eax
        movb    %al, raw_gdt+0x17       # base 24-31
        movl    %edi, %eax
        movl    %eax, raw_gdt+0x1A
        shrl    $24, %eax
        movb    %al, raw_gdt+0x1F
        movw    $0xFFFF, raw_gdt+0x10
        movw    $0xFFFF, raw_gdt+0x18
        movb    $0x93, raw_gdt+0x15
        movb    $0x93, raw_gdt+0x1D
        movb    $0, raw_gdt+0x16
        movb    $0, raw_gdt+0x1E
        pushal
        pushw   %ds
        movl    %ebx, %ecx
        shrl    $1, %ecx                # words
        pushw   %cs
        popw    %es
        movw    $raw_gdt, %si
        movb    $0x87, %ah
        int     $0x15
        popw    %ds
        popal
        jc      4f
        addl    %ebx, %esi
        addl    %ebx, %edi
        subl    %ebx, %ecx
        jnz     2b
        movw    $1, %ax
        ret
4:      xorw    %ax, %ax
        ret

# INT 15h while a child runs on raw extended memory: the sizes it asks for
# end below the shell's part (its heap and the saved image at the top).
# AH=88h: kilobytes from 1 MB up to there; E801h: the BIOS's answer cut
# there; E820h: reported as unsupported (the map would show the shell's
# part as free); anything else goes on to the BIOS.
int15_hook:
        cmpb    $0x88, %ah
        jne     1f
        movw    %cs:hook_88_kb, %ax
        jmp     9f
1:      cmpw    $0xE801, %ax
        jne     3f
        pushf
        lcall   *%cs:old_int15
        jc      8f
        cmpw    %cs:hook_e801_kb, %ax
        jbe     2f
        movw    %cs:hook_e801_kb, %ax
2:      movw    %ax, %cx
        cmpw    %cs:hook_e801_blocks, %bx
        jbe     4f
        movw    %cs:hook_e801_blocks, %bx
4:      movw    %bx, %dx
        jmp     9f
3:      cmpw    $0xE820, %ax
        jne     5f
        movb    $0x86, %ah
8:      stc
        sti
        lret    $2
9:      clc
        sti
        lret    $2
5:      ljmp    *%cs:old_int15

back:   cli
        movw    %ax, %cs:saved_ax       # a child program may not have kept SS:SP
        movw    %cs, %ax
        movw    %ax, %ss
        movl    $real_stack_top, %esp
        movw    %cs:saved_ax, %ax
        pushw   %ds
        pushf
        pushw   %cs
        popw    %ds
        popw    call_regs+32            # flags
        popw    call_regs+28            # ds
        movw    %es, call_regs+30
        movl    %eax, call_regs+0
        movl    %ebx, call_regs+4
        movl    %ecx, call_regs+8
        movl    %edx, call_regs+12
        movl    %esi, call_regs+16
        movl    %edi, call_regs+20
        movl    %ebp, call_regs+24
        cld
        lgdtl   gdt_pointer
        lidtl   idt_pointer
        movl    %cr0, %eax
        orb     $1, %al
        movl    %eax, %cr0
        ljmpl   $CODE32, $back_32
        .code32
back_32:
        movw    $DATA32, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %fs
        movw    %ax, %gs
        movw    %ax, %ss
        movl    protected_esp, %esp
        movl    40(%esp), %edi
        movl    $call_regs, %esi
        movl    $34, %ecx
        rep movsb
        popal
        ret

# Processor exceptions: each entry pushes a zero where the processor pushes
# no error code, then its number; the report runs on a stack of its own.
        .irp n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
fault_\n:
        .if (\n == 8) || ((\n >= 10) && (\n <= 14)) || (\n == 17)
        .else
        pushl   $0
        .endif
        pushl   $\n
        jmp     fault_common
        .endr
fault_common:
        movw    $DATA32, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movl    (%esp), %eax            # number
        movl    4(%esp), %ebx           # error code
        movl    8(%esp), %ecx           # address
        movw    $DATA32, %dx
        movw    %dx, %ss
        movl    $fault_stack_top, %esp
        pushl   %ecx
        pushl   %ebx
        pushl   %eax
        call    runner_fault            # reports and ends the program
6:      hlt
        jmp     6b

        .section .data.real,"aw",@progbits
        .p2align 3
gdt:    .quad   0
        .quad   0x00CF9A000000FFFF      # CODE32: base patched, 4 GB, 32-bit
        .quad   0x00CF92000000FFFF      # DATA32
        .quad   0x00009A000000FFFF      # CODE16: 64 KB, 16-bit
        .quad   0x000092000000FFFF      # DATA16
gdt_pointer:
        .word   5*8-1
        .long   0
idt_pointer:
        .word   32*8-1
        .long   0
real_idt_pointer:
        .word   0x3FF
        .long   0
        .p2align 3
idt:    .fill   32*8, 1, 0
fault_entries:
        .irp n, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31
        .long   fault_\n
        .endr
        .globl  image_base, psp_segment, memory_top_segment, break_flag, xms_entry
image_base:
        .long   0
psp_segment:
        .word   0
memory_top_segment:
        .word   0
real_cs:
        .word   0
saved_ax:
        .word   0
break_flag:
        .byte   0
child_running:
        .byte   0
        .p2align 2
xms_entry:
        .long   0
old_int1b:
        .long   0
call_what:
        .long   0
protected_esp:
        .long   0
call_regs:
        .fill   34, 1, 0
fpu_control:
        .word   0x027F
message_no_386:
        .ascii  "ZARN needs an 80386 or later processor.\r\n$"
message_v86:
        .ascii  "ZARN cannot start: the processor is in virtual-8086 mode (EMM386 or a similar memory manager is loaded).\r\n$"
message_no_xms:
        .ascii  "ZARN needs an XMS driver (HIMEM.SYS) or extended memory.\r\n$"
message_no_a20:
        .ascii  "ZARN cannot start: the XMS driver does not enable the A20 line.\r\n$"
message_no_a20_raw:
        .ascii  "ZARN cannot start: the A20 line cannot be enabled.\r\n$"
message_dpmi_raw:
        .ascii  "ZARN cannot start: a DPMI host is loaded and there is no XMS driver (load HIMEM.SYS before the host).\r\n$"
message_swap_lost:
        .ascii  "\r\nZARN: the program kept the shell's memory; the shell cannot come back.\r\n$"
        .globl  swap_out_move, swap_in_move, swap_resident_paragraphs, swap_full_paragraphs
        .globl  swap_status, swap_result, swap_path, swap_tail, swap_block, swap_fcbs
        .p2align 2
        .globl  extended_kb, hook_88_kb, hook_e801_kb, hook_e801_blocks
extended_kb:
        .word   0
hook_88_kb:
        .word   0
hook_e801_kb:
        .word   0
hook_e801_blocks:
        .word   0
old_int15:
        .long   0
raw_gdt:
        .fill   48, 1, 0
swap_out_move:
        .fill   16, 1, 0
swap_in_move:
        .fill   16, 1, 0
swap_resident_paragraphs:
        .word   0
swap_full_paragraphs:
        .word   0
swap_status:
        .word   0
swap_result:
        .word   0
swap_block:
        .fill   14, 1, 0
swap_fcbs:
        .fill   74, 1, 0
swap_path:
        .fill   128, 1, 0
swap_tail:
        .fill   130, 1, 0
        .p2align 4
        .fill   2048, 1, 0
        .globl  real_stack_top
real_stack_top:

        .section .bss
        .p2align 4
        .skip   4096
fault_stack_top:

        .section .note.GNU-stack,"",@progbits
