; BIG.COM: takes 480 KB of conventional memory (a block of 30,720
; paragraphs beside its own 4 KB: more than DOS leaves free while the
; shell stays whole, 469 KB in DOSBox, and less than the 495 KB FreeDOS has
; free without HIMEM, its kernel in conventional memory), says
; whether it got it, and ends with 0 when it did, 1 when it did not.
        org     100h
        mov     sp, 0FFEh
        mov     bx, 100h                ; keep 4 KB for itself
        mov     ah, 4Ah
        int     21h
        mov     bx, 30720               ; 480 KB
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
got     db 'BIG: 480 KB taken', 13, 10, '$'
not_got db 'BIG: no 480 KB', 13, 10, '$'
