; XMSFREE.COM: prints the largest free block of XMS memory (XMS function
; 08h), in KB, as "XMSFREE n KB"; "XMSFREE none" without an XMS driver.
        org     100h
        mov     ax, 4300h
        int     2Fh
        cmp     al, 80h
        jne     none
        mov     ax, 4310h
        int     2Fh
        mov     [entry], bx
        mov     [entry+2], es
        mov     ah, 08h
        call    far [entry]
        mov     di, digits+5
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
none:   mov     dx, absent
        mov     ah, 9
        int     21h
        mov     ax, 4C00h
        int     21h
entry:  dd      0
lead:   db      'XMSFREE $'
digits: db      '     ', ' KB', 13, 10, '$'
absent: db      'XMSFREE none', 13, 10, '$'
