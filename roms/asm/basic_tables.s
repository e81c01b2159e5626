; Tamo Emu BASIC: keywords with the C64's token values, statement and function entries,
; error texts.
        .setcpu "6502"

        .export keywords, statement_entries, function_entries, error_texts

        .import stmt_end, stmt_for, stmt_next, stmt_data, stmt_input_file, stmt_input
        .import stmt_dim, stmt_read, stmt_let, stmt_goto, stmt_run, stmt_if, stmt_restore
        .import stmt_gosub, stmt_return, stmt_rem, stmt_stop, stmt_on, stmt_wait, stmt_load
        .import stmt_save, stmt_verify, stmt_def, stmt_poke, stmt_print_file, stmt_print
        .import stmt_cont, stmt_list, stmt_clr, stmt_cmd, stmt_sys, stmt_open, stmt_close
        .import stmt_get, stmt_new
        .import fn_sgn, fn_int, fn_abs, fn_usr, fn_fre, fn_pos, fn_sqr, fn_rnd, fn_log, fn_exp
        .import fn_cos, fn_sin, fn_tan, fn_atn, fn_peek, fn_len, fn_str, fn_val, fn_asc, fn_chr

        .segment "BASIC_DATA"

.macro keyword text
        .repeat .strlen(text)-1, i
        .byte .strat(text, i)
        .endrepeat
        .byte .strat(text, .strlen(text)-1) | $80
.endmacro

; In token order from $80; the last character of each has bit 7 set.
keywords:
        keyword "END"
        keyword "FOR"
        keyword "NEXT"
        keyword "DATA"
        keyword "INPUT#"
        keyword "INPUT"
        keyword "DIM"
        keyword "READ"
        keyword "LET"
        keyword "GOTO"
        keyword "RUN"
        keyword "IF"
        keyword "RESTORE"
        keyword "GOSUB"
        keyword "RETURN"
        keyword "REM"
        keyword "STOP"
        keyword "ON"
        keyword "WAIT"
        keyword "LOAD"
        keyword "SAVE"
        keyword "VERIFY"
        keyword "DEF"
        keyword "POKE"
        keyword "PRINT#"
        keyword "PRINT"
        keyword "CONT"
        keyword "LIST"
        keyword "CLR"
        keyword "CMD"
        keyword "SYS"
        keyword "OPEN"
        keyword "CLOSE"
        keyword "GET"
        keyword "NEW"
        keyword "TAB("
        keyword "TO"
        keyword "FN"
        keyword "SPC("
        keyword "THEN"
        keyword "NOT"
        keyword "STEP"
        keyword "+"
        keyword "-"
        keyword "*"
        keyword "/"
        keyword "^"
        keyword "AND"
        keyword "OR"
        keyword ">"
        keyword "="
        keyword "<"
        keyword "SGN"
        keyword "INT"
        keyword "ABS"
        keyword "USR"
        keyword "FRE"
        keyword "POS"
        keyword "SQR"
        keyword "RND"
        keyword "LOG"
        keyword "EXP"
        keyword "COS"
        keyword "SIN"
        keyword "TAN"
        keyword "ATN"
        keyword "PEEK"
        keyword "LEN"
        keyword "STR$"
        keyword "VAL"
        keyword "ASC"
        keyword "CHR$"
        keyword "LEFT$"
        keyword "RIGHT$"
        keyword "MID$"
        keyword "GO"
        .byte 0

; Entries of the statements $80-$A2, less one: they are reached by RTS.
statement_entries:
        .word stmt_end-1, stmt_for-1, stmt_next-1, stmt_data-1, stmt_input_file-1
        .word stmt_input-1, stmt_dim-1, stmt_read-1, stmt_let-1, stmt_goto-1, stmt_run-1
        .word stmt_if-1, stmt_restore-1, stmt_gosub-1, stmt_return-1, stmt_rem-1, stmt_stop-1
        .word stmt_on-1, stmt_wait-1, stmt_load-1, stmt_save-1, stmt_verify-1, stmt_def-1
        .word stmt_poke-1, stmt_print_file-1, stmt_print-1, stmt_cont-1, stmt_list-1
        .word stmt_clr-1, stmt_cmd-1, stmt_sys-1, stmt_open-1, stmt_close-1, stmt_get-1
        .word stmt_new-1

; Entries of the one-argument functions $B4-$C7.
function_entries:
        .word fn_sgn, fn_int, fn_abs, fn_usr, fn_fre, fn_pos, fn_sqr, fn_rnd, fn_log, fn_exp
        .word fn_cos, fn_sin, fn_tan, fn_atn, fn_peek, fn_len, fn_str, fn_val, fn_asc, fn_chr

; The error texts in the order of their numbers (from 1), each ending in 0.
error_texts:
        .byte "TOO MANY FILES", 0
        .byte "FILE OPEN", 0
        .byte "FILE NOT OPEN", 0
        .byte "FILE NOT FOUND", 0
        .byte "DEVICE NOT PRESENT", 0
        .byte "NOT INPUT FILE", 0
        .byte "NOT OUTPUT FILE", 0
        .byte "MISSING FILE NAME", 0
        .byte "ILLEGAL DEVICE NUMBER", 0
        .byte "NEXT WITHOUT FOR", 0
        .byte "SYNTAX", 0
        .byte "RETURN WITHOUT GOSUB", 0
        .byte "OUT OF DATA", 0
        .byte "ILLEGAL QUANTITY", 0
        .byte "OVERFLOW", 0
        .byte "OUT OF MEMORY", 0
        .byte "UNDEF'D STATEMENT", 0
        .byte "BAD SUBSCRIPT", 0
        .byte "REDIM'D ARRAY", 0
        .byte "DIVISION BY ZERO", 0
        .byte "ILLEGAL DIRECT", 0
        .byte "TYPE MISMATCH", 0
        .byte "STRING TOO LONG", 0
        .byte "FILE DATA", 0
        .byte "FORMULA TOO COMPLEX", 0
        .byte "CAN'T CONTINUE", 0
        .byte "UNDEF'D FUNCTION", 0
        .byte "VERIFY", 0
        .byte "LOAD", 0
        .byte "BREAK", 0
