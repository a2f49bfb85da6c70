; EXTMEM.COM: prints the extended memory the BIOS reports (INT 15h AH=88h),
; in KB, as "EXTMEM n KB".
        org     100h
        mov     ah, 88h
        clc
        int     15h
        jnc     ok
        xor     ax, ax
ok:     mov     di, digits+5
        mov     bx, 10
next:   xor     dx, dx
        div     bx
        add     dl, '0'
        dec     di
        mov     [di], dl
        test    ax, ax
        jnz     next
        mov     dx, lead
        mov     ah, 9
        int     21h
        mov     dx, di
        int     21h
        mov     ax, 4C00h
        int     21h
lead:   db      'EXTMEM $'
digits: db      '     ', ' KB', 13, 10, '$'
