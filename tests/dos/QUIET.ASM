; QUIET.COM: ends at once, with exit code 3, printing nothing.
        org     100h
        mov     ax, 4C03h
        int     21h
