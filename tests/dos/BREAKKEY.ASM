; BREAKKEY.COM: does what the BIOS does on Ctrl-Break, for the sessions
; under DOSBox, where no key can be pressed: sets bit 7 of the BIOS break
; byte (0040:0071), which DOS turns into an INT 23h at its next call, and
; calls INT 1Bh. Then it writes whether the bit is still set.
; BREAKKEY.COM ? only writes whether it is set.
        org     100h
        cmp     byte [80h], 2           ; the tail: a blank, then '?'
        jb      press
        cmp     byte [82h], '?'
        je      report
press:  push    ds
        mov     ax, 40h
        mov     ds, ax
        or      byte [71h], 80h
        pop     ds
        int     1Bh
report: push    ds
        mov     ax, 40h
        mov     ds, ax
        mov     bl, [71h]
        pop     ds
        mov     dx, bit_clear
        test    bl, 80h
        jz      say
        mov     dx, bit_set
say:    mov     ah, 09h
        int     21h
        mov     ax, 4C00h
        int     21h
bit_set:   db 'BREAKKEY: the BIOS break bit is set', 13, 10, '$'
bit_clear: db 'BREAKKEY: the BIOS break bit is clear', 13, 10, '$'
