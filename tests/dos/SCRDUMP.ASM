; SCRDUMP.COM [NAME]: writes the 80 x 25 text screen to the file NAME
; (SCREEN.DAT when none is given): the cursor's column and row and the
; screen's rows less one as the BIOS keeps them (one byte each), then the
; 4000 bytes of the first 25 rows (character, attribute) as the video
; memory at B800h holds them.
        org     100h
        mov     ah, 03h                 ; the cursor of page 0
        xor     bh, bh
        int     10h
        mov     [cursor], dl
        mov     [cursor+1], dh
        push    ds
        mov     ax, 40h                 ; BIOS data: rows less one at 84h
        mov     ds, ax
        mov     al, [84h]
        pop     ds
        mov     [cursor+2], al
        mov     cl, [80h]               ; the tail: " NAME"; the name ends at CR
        xor     ch, ch
        mov     si, 81h
        add     si, cx
        mov     byte [si], 0
        mov     dx, 82h
        jcxz    unnamed
        jmp     create
unnamed:
        mov     dx, default_name
create: mov     ah, 3Ch                 ; create
        xor     cx, cx
        int     21h
        jc      failed
        mov     bx, ax
        mov     ah, 40h
        mov     cx, 3
        mov     dx, cursor
        int     21h
        push    ds
        mov     ax, 0B800h
        mov     ds, ax
        mov     ah, 40h
        mov     cx, 4000
        xor     dx, dx
        int     21h
        pop     ds
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
failed: mov     ax, 4C01h
        int     21h
cursor  db      0, 0, 0
default_name db 'SCREEN.DAT', 0
