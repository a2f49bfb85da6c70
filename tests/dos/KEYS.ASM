; KEYS.COM TEXT: puts the characters of its command tail into the BIOS
; keyboard buffer (INT 16h, AH=05h), as if typed, for the program started
; next; '~' stands for Enter. The buffer holds 15 keys.
        org     100h
        mov     cl, [80h]
        xor     ch, ch
        mov     si, 81h
        cmp     byte [si], ' '          ; the blank DOS puts after the name
        jne     next
        inc     si
        dec     cx
next:   jcxz    done
        mov     al, [si]
        mov     ah, 0                   ; scan code: none needed by the shell
        cmp     al, '~'
        jne     put
        mov     ax, 1C0Dh               ; Enter
put:    push    cx
        mov     cx, ax
        mov     ah, 05h
        int     16h
        pop     cx
        inc     si
        dec     cx
        jmp     next
done:   mov     ax, 4C00h
        int     21h
