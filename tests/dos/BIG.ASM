; BIG.COM: takes 500 KB of conventional memory (a block of 32,000
; paragraphs beside its own 64 KB), says whether it got it, and ends with
; 0 when it did, 1 when it did not.
        org     100h
        mov     sp, 0FFFEh
        mov     bx, 1000h               ; keep 64 KB for itself
        mov     ah, 4Ah
        int     21h
        mov     bx, 32000               ; 500 KB
        mov     ah, 48h
        int     21h
        jc      refused
        mov     es, ax
        mov     byte [es:0], 1          ; the memory is there to use
        mov     ah, 49h
        int     21h
        mov     dx, got
        mov     ah, 09h
        int     21h
        mov     ax, 4C00h
        int     21h
refused:
        mov     dx, not_got
        mov     ah, 09h
        int     21h
        mov     ax, 4C01h
        int     21h
got     db 'BIG: 500 KB taken', 13, 10, '$'
not_got db 'BIG: no 500 KB', 13, 10, '$'
