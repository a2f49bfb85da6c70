; CHILD.COM: a DOS program for the sessions under DOSBox. It writes its
; command tail between brackets and the value of ZCHILD from its environment,
; then ends with the number the tail starts with (after blanks) as its exit
; code, 0 when there is none.
        org     100h
        mov     dx, tail_label
        mov     ah, 09h
        int     21h
        mov     cl, [80h]               ; the tail's length
        xor     ch, ch
        mov     si, 81h
        mov     ah, 02h
print:  jcxz    printed
        mov     dl, [si]
        int     21h
        inc     si
        dec     cx
        jmp     print
printed:
        mov     dx, close_label
        mov     ah, 09h
        int     21h
        ; ZCHILD= in the environment (segment at 2Ch of the PSP)
        mov     es, [2Ch]
        xor     di, di
find:   cmp     byte [es:di], 0
        je      not_found
        mov     si, name
        mov     bx, di
match:  mov     al, [si]
        cmp     al, 0
        je      found
        cmp     al, [es:bx]
        jne     skip
        inc     si
        inc     bx
        jmp     match
skip:   cmp     byte [es:di], 0         ; to the next entry
        je      next
        inc     di
        jmp     skip
next:   inc     di
        jmp     find
found:  mov     ah, 02h
value:  mov     dl, [es:bx]
        cmp     dl, 0
        je      done_env
        int     21h
        inc     bx
        jmp     value
not_found:
        mov     dx, none_label
        mov     ah, 09h
        int     21h
done_env:
        mov     dx, end_line
        mov     ah, 09h
        int     21h
        ; the exit code: the leading number of the tail
        mov     si, 81h
        xor     ax, ax
blanks: cmp     byte [si], ' '
        jne     digits
        inc     si
        jmp     blanks
digits: mov     bl, [si]
        sub     bl, '0'
        cmp     bl, 9
        ja      finish
        mov     bh, 10
        mul     bh
        add     al, bl
        inc     si
        jmp     digits
finish: mov     ah, 4Ch
        int     21h

tail_label   db 'CHILD tail [$'
close_label  db '] ZCHILD=$'
none_label   db '(none)$'
end_line     db 13, 10, '$'
name         db 'ZCHILD=', 0
