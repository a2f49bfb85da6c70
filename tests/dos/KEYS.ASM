; KEYS.COM TEXT: puts the characters of its command tail into the BIOS
; keyboard buffer (INT 16h, AH=05h), as if typed, for the program started
; next; '~' stands for Enter, and '`' with the letter after it for a key
; that has no character: `U Up, `D Down, `L Left, `3 F3, `T Tab, `E Esc,
; `B Backspace (a '`' before anything else is dropped with it). The buffer
; holds 15 keys.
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
        jne     named
        mov     ax, 1C0Dh               ; Enter
        jmp     put
named:  cmp     al, '`'
        jne     put
        inc     si
        dec     cx
        jcxz    done
        mov     al, [si]
        mov     bx, table
find:   cmp     byte [bx], 0
        je      skip                    ; no such key: nothing is put
        cmp     al, [bx]
        je      found
        add     bx, 3
        jmp     find
found:  mov     ax, [bx+1]
put:    push    cx
        mov     cx, ax
        mov     ah, 05h
        int     16h
        pop     cx
skip:   inc     si
        dec     cx
        jmp     next
done:   mov     ax, 4C00h
        int     21h

; The letter, then the key as INT 16h gives it (character, scan code).
table:  db      'U'
        dw      4800h
        db      'D'
        dw      5000h
        db      'L'
        dw      4B00h
        db      '3'
        dw      3D00h
        db      'T'
        dw      0F09h
        db      'E'
        dw      011Bh
        db      'B'
        dw      0E08h
        db      0
