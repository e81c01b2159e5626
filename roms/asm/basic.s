; Tamo Emu BASIC: start, the main loop, line entry and crunching, program storage, LIST,
; the statement loop and the errors. Programs are stored as the C64 stores them: linked
; lines from $0801 (link, line number, tokens, 0), ended by a zero link.
        .setcpu "6502"
        .include "basic_zp.inc"
        .include "basic_errors.inc"

        .export basic_cold, error, error_overflow, error_division, error_quantity, error_syntax
        .export error_type, error_memory, newstt, run_statement, execute_char, print_text_ay
        .export clear_vars, find_line, linget, skip_statement, skip_line, check_stop_key
        .export print_char_out, print_crlf_if_needed, print_uint16, move_up, move_down
        .export expect_char, expect_comma, chrget_expect_char, reset_stack_and_clear
        .export direct_check, ready, restore_data, stack_room, goto_linnum, read_line
        .export stmt_end, stmt_goto, stmt_run, stmt_if, stmt_gosub, stmt_return, stmt_rem
        .export stmt_stop, stmt_on, stmt_cont, stmt_list, stmt_clr, stmt_new, stmt_data
        .export stmt_for, stmt_next, stmt_restore, relink_keep_end, run_from_start

        .import refuse_reserved, keywords, statement_entries, error_texts
        .import fout, word_to_fac, fac_to_word, eval_expr, eval_numeric, stmt_let
        .import load_fac, store_fac, fadd, fac_compare_arg, load_arg, fac_sign, fac_to_arg
        .import get_float_var, eval_word, byte_to_fac, round_fac

CHROUT = $FFD2
CHRIN  = $FFCF
STOP   = $FFE1
CLRCHN = $FFCC
CLALL  = $FFE7

TOKEN_FOR    = $81
TOKEN_DATA   = $83
TOKEN_GOTO   = $89
TOKEN_GOSUB  = $8D
TOKEN_REM    = $8F
TOKEN_PRINT  = $99
TOKEN_TO     = $A4
TOKEN_THEN   = $A7
TOKEN_STEP   = $A9
TOKEN_PLUS   = $AA
TOKEN_MINUS  = $AB
TOKEN_GO     = $CB
LAST_STATEMENT = $A2
FOR_FRAME    = 18
; The lowest stack pointer FOR and GOSUB may find before they push their frames: the room
; the C64 leaves, so loops and subroutines nest as deep (nine FOR loops, 24 GOSUBs).
FOR_STACK_LOW   = 95
GOSUB_STACK_LOW = 85
GOSUB_FRAME  = 7                ; the C64's: the frame's five bytes and the statement loop's
                                ; return address beneath them

        .segment "BASIC_VECTORS"
        .word basic_cold, basic_warm    ; at $A000 and $A002, as the C64's BASIC has them

        .segment "BASIC_CODE"

; After RUN/STOP+RESTORE or a BRK: the program and its variables stay, CONT cannot go on.
basic_warm:
        jsr CLRCHN
        lda #0
        sta CHANNL
        sta OLDTXT+1
        cli
        jmp ready

basic_cold:
        ldx #chrget_end-chrget_template-1
@copy:  lda chrget_template,x
        sta CHRGET,x
        dex
        bpl @copy
        lda #$80
        sta RNDX
        lda #$4F
        sta RNDX+1
        lda #$C7
        sta RNDX+2
        lda #$52
        sta RNDX+3
        lda #$58
        sta RNDX+4
        lda #$4C                ; USR's JMP at $0310, to ILLEGAL QUANTITY until a program sets it
        sta USRPOK
        lda #<error_quantity
        sta USRPOK+1
        lda #>error_quantity
        sta USRPOK+2
        lda #0
        sta CHANNL
        sta $0800               ; the byte before the program
        lda #$01
        sta TXTTAB
        lda #$08
        sta TXTTAB+1
        lda #$00
        sta MEMSIZ
        lda #$A0
        sta MEMSIZ+1
        jsr new_program
        lda #<banner
        ldy #>banner
        jsr print_text_ay
        sec                     ; free bytes: from the program start to the top
        lda MEMSIZ
        sbc TXTTAB
        tay
        lda MEMSIZ+1
        sbc TXTTAB+1
        jsr print_uint16
        lda #<bytes_free
        ldy #>bytes_free
        jsr print_text_ay
        jmp ready

; The text reader, copied to CHRGET in page zero: returns the next character in A, past
; blanks; Z set at the end of a statement (0 or ':'), C clear for a digit.
chrget_template:
@next:  inc TXTPTR
        bne @read
        inc TXTPTR+1
@read:  lda $FFFF
        cmp #':'
        bcs @done
        cmp #' '
        beq @next
        sec
        sbc #'0'
        sec
        sbc #$D0
@done:  rts
chrget_end:

; --- output helpers ---

print_char_out:
        jmp CHROUT

; Prints the zero-terminated text at A (low) / Y (high).
print_text_ay:
        sta INDEX
        sty INDEX+1
        ldy #0
@next:  lda (INDEX),y
        beq @done
        jsr CHROUT
        iny
        bne @next
@done:  rts

; A new row unless the cursor is at the start of one.
print_crlf_if_needed:
        lda $D3
        beq @done
        lda #13
        jsr CHROUT
@done:  rts

; Prints the unsigned number A (high) / Y (low) without a leading blank.
print_uint16:
        jsr word_to_fac
        jsr fout
        lda #<(FBUFFR+1)
        ldy #>(FBUFFR+1)
        jmp print_text_ay

; --- errors ---

error_syntax:
        ldx #ERROR_SYNTAX
        .byte $2C               ; BIT abs: skips the next load
error_overflow:
        ldx #ERROR_OVERFLOW
        .byte $2C
error_division:
        ldx #ERROR_DIVISION
        .byte $2C
error_quantity:
        ldx #ERROR_QUANTITY
        .byte $2C
error_type:
        ldx #ERROR_TYPE
        .byte $2C
error_memory:
        ldx #ERROR_MEMORY
; Prints "?" and the text of error X, "  ERROR" and the line, then READY.
error:
        stx COUNT
        jsr CLRCHN
        lda #0
        sta CHANNL
        sta TEMPPT
        sta OLDTXT+1            ; CONT cannot go on after an error
        lda #13                 ; a new row first, as on the C64: below a command, a blank one
        jsr CHROUT
        lda #'?'
        jsr CHROUT
        jsr print_error_text
        lda #<error_word
        ldy #>error_word
        jsr print_text_ay
print_in_line:
        ldy CURLIN+1
        iny
        beq @done
        lda #<in_word
        ldy #>in_word
        jsr print_text_ay
        lda CURLIN+1
        ldy CURLIN
        jsr print_uint16
@done:  jmp ready

; Prints the text of error COUNT.
print_error_text:
        lda #<error_texts
        sta INDEX
        lda #>error_texts
        sta INDEX+1
        ldy #0
@find:  dec COUNT
        beq @print
@skip:  lda (INDEX),y
        inc INDEX
        bne @no_carry
        inc INDEX+1
@no_carry:
        cmp #0
        bne @skip
        beq @find
@print: lda INDEX
        ldy INDEX+1
        jmp print_text_ay

; --- the main loop ---

; "READY." on a new row: as on the C64, a blank row follows a command or a program that
; ended its last row.
ready:
        lda #<ready_text
        ldy #>ready_text
        jsr print_text_ay
main_loop:
        ldx #BASIC_STACK_TOP
        txs
        lda #$FF
        sta CURLIN+1
        lda #0
        sta STACK_PAGE+BASIC_STACK_TOP+1
        sta TEMPPT
        sta CHANNL
        jsr read_line
        lda #<(BUF-1)
        sta TXTPTR
        lda #>(BUF-1)
        sta TXTPTR+1
        jsr CHRGET
        tax
        beq main_loop
        bcc enter_line
        ldx TXTPTR
        jsr crunch
        lda #<(BUF-1)
        sta TXTPTR
        lda #>(BUF-1)
        sta TXTPTR+1
        jmp run_statement

; Reads a line from the keyboard into BUF, ending with 0; X = its length.
read_line:
        ldx #0
@next:  jsr CHRIN
        cmp #13
        beq @end
        cpx #88
        bcs @next               ; longer lines are cut
        sta BUF,x
        inx
        bne @next
@end:   lda #0
        sta BUF,x
        rts

; A line with a number: replaces, inserts or deletes the line.
enter_line:
        jsr linget
        ldx TXTPTR
        jsr crunch              ; COUNT = bytes of the crunched text with its 0
        jsr find_line
        bcc @insert
        ; delete the old line: move what follows down over it
        ldy #0
        lda (OPPTR),y
        sta INDEX
        iny
        lda (OPPTR),y
        sta INDEX+1
        lda OPPTR
        sta INDEX2
        lda OPPTR+1
        sta INDEX2+1
        sec
        lda VARTAB
        sbc INDEX
        sta STRTMP
        lda VARTAB+1
        sbc INDEX+1
        sta STRTMP+1
        sec                     ; VARTAB goes down by the line's length
        lda INDEX
        sbc OPPTR
        sta TMP
        lda INDEX+1
        sbc OPPTR+1
        sta WORK
        sec
        lda VARTAB
        sbc TMP
        sta VARTAB
        lda VARTAB+1
        sbc WORK
        sta VARTAB+1
        jsr move_down
@insert:
        ldx TXTPTR
        lda BUF,x
        beq @relink             ; only a number: the line is gone
        ; room for link, number and text
        lda COUNT
        clc
        adc #4
        sta TMP
        clc
        adc VARTAB
        sta INDEX2
        lda VARTAB+1
        adc #0
        sta INDEX2+1
        cmp MEMSIZ+1
        bcc @room
        jmp error_memory
@room:  lda OPPTR               ; move from the insertion point up
        sta INDEX
        lda OPPTR+1
        sta INDEX+1
        sec
        lda VARTAB
        sbc OPPTR
        sta STRTMP
        lda VARTAB+1
        sbc OPPTR+1
        sta STRTMP+1
        clc
        lda OPPTR
        adc TMP
        sta INDEX2
        lda OPPTR+1
        adc #0
        sta INDEX2+1
        lda INDEX2              ; VARTAB moves up with it
        clc
        adc STRTMP
        sta VARTAB
        lda INDEX2+1
        adc STRTMP+1
        sta VARTAB+1
        jsr move_up
        ldy #0
        lda #1                  ; a link that is not zero, set by relink
        sta (OPPTR),y
        iny
        sta (OPPTR),y
        iny
        lda LINNUM
        sta (OPPTR),y
        iny
        lda LINNUM+1
        sta (OPPTR),y
        ldx TXTPTR
@copy:  iny
        lda BUF,x
        sta (OPPTR),y
        inx
        cmp #0
        bne @copy
@relink:
        jsr relink
        jsr reset_stack_and_clear
        jmp main_loop

; Sets the links of every line from TXTTAB, keeping VARTAB.
relink_keep_end:
        lda VARTAB+1
        pha
        lda VARTAB
        pha
        jsr relink
        pla
        sta VARTAB
        pla
        sta VARTAB+1
        rts

; Sets the links of every line from TXTTAB; VARTAB = after the two zero bytes at the end.
relink:
        lda TXTTAB
        sta INDEX
        lda TXTTAB+1
        sta INDEX+1
@line:  ldy #1
        lda (INDEX),y
        beq @end
        ldy #4
@scan:  lda (INDEX),y
        beq @found
        iny
        bne @scan
@found: iny                     ; Y: the next line's offset
        tya
        clc
        adc INDEX
        tax
        lda INDEX+1
        adc #0
        ldy #1
        sta (INDEX),y
        pha
        dey
        txa
        sta (INDEX),y
        stx INDEX
        pla
        sta INDEX+1
        jmp @line
@end:   clc
        lda INDEX
        adc #2
        sta VARTAB
        lda INDEX+1
        adc #0
        sta VARTAB+1
        rts

; Finds line LINNUM from the program start: C set and OPPTR at it when there, else C clear
; and OPPTR at the first line with a higher number (or the end).
find_line:
        lda TXTTAB
        ldx TXTTAB+1
find_line_from:
        sta OPPTR
        stx OPPTR+1
@line:  ldy #1
        lda (OPPTR),y
        beq @missing
        ldy #3
        lda (OPPTR),y
        cmp LINNUM+1
        bcc @next
        bne @missing
        dey
        lda (OPPTR),y
        cmp LINNUM
        bcc @next
        bne @missing
        sec
        rts
@next:  ldy #0
        lda (OPPTR),y
        tax
        iny
        lda (OPPTR),y
        stx OPPTR
        sta OPPTR+1
        jmp @line
@missing:
        clc
        rts

; Reads a line number (0-63999) at CHRGOT into LINNUM.
linget:
        lda #0
        sta LINNUM
        sta LINNUM+1
        jsr CHRGOT
@digit: bcs @done
        and #$0F
        sta TMP
        lda LINNUM+1
        cmp #25                 ; 6400 and more cannot take another digit
        bcs @syntax
        ora LINNUM
        bne @times10
        lda TMP                 ; the first digit (or one after zeros) is the number
        sta LINNUM
        jmp @more
@times10:
        lda LINNUM              ; LINNUM * 10 + digit
        asl a
        sta WORK
        lda LINNUM+1
        rol a
        sta WORK+1
        asl WORK
        rol a
        sta WORK+1
        lda WORK
        clc
        adc LINNUM
        sta LINNUM
        lda WORK+1
        adc LINNUM+1
        asl LINNUM
        rol a
        sta LINNUM+1
        lda LINNUM
        clc
        adc TMP
        sta LINNUM
        bcc @more
        inc LINNUM+1
@more:  jsr CHRGET
        jmp @digit
@syntax:
        jmp error_syntax
@done:  rts

; Crunches BUF from X in place: keywords outside quotes, DATA and REM become tokens.
; COUNT = the bytes written, with the closing 0.
crunch:
        stx TMP                 ; start of the output
        txa
        tay                     ; Y: output, X: input
        lda #0
        sta QUOTE
        sta DIMFLG              ; in a DATA statement while not 0
@next:  lda BUF,x
        beq @end
        cmp #'"'
        bne @not_quote
        pha
        lda QUOTE
        eor #$FF
        sta QUOTE
        pla
        jmp @copy
@not_quote:
        bit QUOTE
        bmi @copy
        cmp #$80
        bcs @copy
        cmp #' '
        beq @copy
        cmp #':'
        bne @not_colon
        pha
        lda #0
        sta DIMFLG
        pla
        jmp @copy
@not_colon:
        bit DIMFLG
        bmi @copy
        cmp #'0'
        bcc @keyword
        cmp #'<'
        bcc @copy               ; digits and ;
        cmp #'?'
        bne @keyword
        lda #TOKEN_PRINT
        bne @copy
@keyword:
        jsr match_keyword
        bcc @plain
        ; X is past the keyword, A the token
        sta BUF,y
        iny
        cmp #TOKEN_DATA
        bne @not_data
        lda #$FF
        sta DIMFLG
        bne @next
@not_data:
        cmp #TOKEN_REM
        bne @next
@rest:  lda BUF,x               ; after REM the line is kept as typed
        sta BUF,y
        beq @done
        inx
        iny
        bne @rest
@plain: lda BUF,x
@copy:  sta BUF,y
        inx
        iny
        bne @next
@end:   sta BUF,y
@done:  iny
        tya
        sec
        sbc TMP
        sta COUNT
        rts

; Compares the text at BUF,X with each keyword in turn. C set: a keyword matched, A is its
; token and X is past it. A table character with bit 7 set ends a keyword; a shifted letter
; in the text ends it early, as an abbreviation.
match_keyword:
        sty WORK+2
        stx WORK+1
        lda #<keywords
        sta INDEX
        lda #>keywords
        sta INDEX+1
        lda #$80
        sta WORK                ; token of the keyword being compared
@keyword:
        ldx WORK+1
        ldy #0
        lda (INDEX),y
        beq @none
@char:  lda BUF,x
        cmp (INDEX),y
        beq @same
        eor #$80
        cmp (INDEX),y
        beq @matched
        ; skip to the next keyword
@skip:  lda (INDEX),y
        bmi @skipped
        iny
        bne @skip
@skipped:
        iny
        tya
        clc
        adc INDEX
        sta INDEX
        bcc @no_carry
        inc INDEX+1
@no_carry:
        inc WORK
        jmp @keyword
@same:  lda (INDEX),y
        bmi @matched
        inx
        iny
        jmp @char
@matched:
        inx
        lda WORK
        ldy WORK+2
        sec
        rts
@none:  ldx WORK+1
        ldy WORK+2
        clc
        rts

; --- memory moves ---

; Copies STRTMP bytes from INDEX to INDEX2 in rising order (INDEX2 below INDEX).
move_down:
        ldy #0
        ldx STRTMP+1
        beq @rest
@page:  lda (INDEX),y
        sta (INDEX2),y
        iny
        bne @page
        inc INDEX+1
        inc INDEX2+1
        dex
        bne @page
@rest:  ldx STRTMP
        beq @done
@byte:  lda (INDEX),y
        sta (INDEX2),y
        iny
        dex
        bne @byte
@done:  rts

; Copies STRTMP bytes from INDEX to INDEX2 from the top down (INDEX2 above INDEX).
move_up:
        clc
        lda INDEX+1
        adc STRTMP+1
        sta INDEX+1
        clc
        lda INDEX2+1
        adc STRTMP+1
        sta INDEX2+1
        ldy STRTMP
        beq @pages
@part:  dey
        lda (INDEX),y
        sta (INDEX2),y
        cpy #0
        bne @part
@pages: ldx STRTMP+1
        beq @done
@page:  dec INDEX+1
        dec INDEX2+1
@byte:  dey
        lda (INDEX),y
        sta (INDEX2),y
        cpy #0
        bne @byte
        dex
        bne @page
@done:  rts

; --- program and variables ---

new_program:
        lda #0
        tay
        sta (TXTTAB),y
        iny
        sta (TXTTAB),y
        clc
        lda TXTTAB
        adc #2
        sta VARTAB
        lda TXTTAB+1
        adc #0
        sta VARTAB+1
; Forgets the variables, arrays and strings, the open files and the DATA position.
clear_vars:
        jsr CLALL
        lda MEMSIZ
        sta FRETOP
        lda MEMSIZ+1
        sta FRETOP+1
        lda VARTAB
        sta ARYTAB
        sta STREND
        lda VARTAB+1
        sta ARYTAB+1
        sta STREND+1
        lda #0
        sta TEMPPT
restore_data:
        sec
        lda TXTTAB
        sbc #1
        sta DATPTR
        lda TXTTAB+1
        sbc #0
        sta DATPTR+1
        rts

; CLR, and the FOR/GOSUB frames are dropped. Keeps the caller's return address.
reset_stack_and_clear:
        jsr clear_vars
        pla
        sta STRTMP
        pla
        sta STRTMP+1
        ldx #BASIC_STACK_TOP
        txs
        lda #0
        sta STACK_PAGE+BASIC_STACK_TOP+1    ; no frame below the stack's top
        sta OLDTXT+1
        lda STRTMP+1
        pha
        lda STRTMP
        pha
        rts

; ILLEGAL DIRECT when no program runs.
direct_check:
        ldx CURLIN+1
        inx
        bne @ok
        ldx #ERROR_DIRECT
        jmp error
@ok:    rts

; OUT OF MEMORY when the stack pointer, seen by a statement, is below A.
stack_room:
        sta TMP
        tsx
        inx                     ; the caller's view, without this call's return address
        inx
        cpx TMP
        bcc @full
        rts
@full:  jmp error_memory

; --- the statement loop ---

check_stop_key:
        jsr STOP
        bne @no
        jmp stop_break
@no:    rts

newstt:
        jsr STOP
        beq stop_break
        ldy #0
        lda (TXTPTR),y
        beq @line_end
        cmp #':'
        beq run_statement
        jmp error_syntax
@line_end:
        ldx CURLIN+1
        inx
        beq direct_done
        ldy #2
        lda (TXTPTR),y
        beq program_end
        iny
        lda (TXTPTR),y
        sta CURLIN
        iny
        lda (TXTPTR),y
        sta CURLIN+1
        tya
        clc
        adc TXTPTR
        sta TXTPTR
        bcc run_statement
        inc TXTPTR+1
run_statement:
        jsr CHRGET
; Runs the statement that starts with A (as CHRGOT gives it).
execute_char:
        beq newstt
        sec
        sbc #$80
        bcc @let
        cmp #LAST_STATEMENT-$80+1
        bcs @other
        asl a
        tay
        lda statement_entries+1,y
        pha
        lda statement_entries,y
        pha
        jmp CHRGET
@let:   jmp stmt_let
@other: cmp #TOKEN_GO-$80
        bne @syntax
        jsr CHRGET
        cmp #TOKEN_TO
        bne @syntax
        jsr CHRGET
        jmp stmt_goto
@syntax:
        jmp error_syntax
direct_done:
        jmp ready

program_end:
        jmp stmt_end_here

stop_break:
        jsr save_cont
        lda #13
        jsr CHROUT
        ldx #ERROR_BREAK
        stx COUNT
        jsr print_error_text
        jmp print_in_line

; Keeps where the program stopped for CONT.
save_cont:
        lda CURLIN+1
        cmp #$FF
        beq @done
        sta OLDLIN+1
        lda CURLIN
        sta OLDLIN
        lda TXTPTR
        sta OLDTXT
        lda TXTPTR+1
        sta OLDTXT+1
@done:  rts

stmt_stop:
        bne syntax_far
        jsr save_cont
        lda #13
        jsr CHROUT
        ldx #ERROR_BREAK
        stx COUNT
        jsr print_error_text
        jmp print_in_line

stmt_end:
        bne syntax_far
stmt_end_here:
        jsr save_cont
        jmp ready

syntax_far:
        jmp error_syntax

stmt_cont:
        bne syntax_far
        lda OLDTXT+1
        bne @go
        ldx #ERROR_CONTINUE
        jmp error
@go:    sta TXTPTR+1
        lda OLDTXT
        sta TXTPTR
        lda OLDLIN
        sta CURLIN
        lda OLDLIN+1
        sta CURLIN+1
        jmp newstt

stmt_rem:
        jsr skip_line
        jmp newstt

stmt_data:
        jsr skip_statement
        jmp newstt

; Moves TXTPTR to the 0 that ends the line.
skip_line:
        ldy #0
@scan:  lda (TXTPTR),y
        beq advance_txtptr_y
        iny
        bne @scan
advance_txtptr_y:
        tya
        clc
        adc TXTPTR
        sta TXTPTR
        bcc @done
        inc TXTPTR+1
@done:  rts

; Moves TXTPTR to the ':' or 0 that ends the statement, not stopping inside quotes.
skip_statement:
        ldy #0
        sty QUOTE
@scan:  lda (TXTPTR),y
        beq advance_txtptr_y
        cmp #'"'
        bne @not_quote
        lda QUOTE
        eor #$FF
        sta QUOTE
        jmp @again
@not_quote:
        bit QUOTE
        bmi @again
        cmp #':'
        beq advance_txtptr_y
@again: iny
        bne @scan
        beq advance_txtptr_y

stmt_new:
        bne syntax_far
        jsr new_program
        jsr reset_stack_and_clear
        jmp ready

stmt_clr:
        bne syntax_far
        jsr reset_stack_and_clear
        jmp newstt

stmt_run:
        bne run_with_line
        jsr reset_stack_and_clear
; Runs the program from its first line, keeping the variables.
run_from_start:
        lda TXTTAB              ; start before the first line
        sec
        sbc #1
        sta TXTPTR
        lda TXTTAB+1
        sbc #0
        sta TXTPTR+1
        lda #0
        sta CURLIN+1            ; out of direct mode for newstt
        tay
        sta (TXTPTR),y          ; $0800 ends the "line" before the program
        jmp newstt
run_with_line:
        jsr reset_stack_and_clear
        jmp stmt_goto           ; a missing line is an error of the direct line

; GOTO n: continues at line n.
stmt_goto:
        jsr linget
goto_linnum:
        ; a line above the current one is looked for from the next line on, as on the C64
        lda CURLIN
        cmp LINNUM
        lda CURLIN+1
        sbc LINNUM+1
        bcs @from_start
        ldy #0
@line_end:
        lda (TXTPTR),y
        beq @next_line
        iny
        bne @line_end
@next_line:
        tya
        sec
        adc TXTPTR
        ldx TXTPTR+1
        bcc @search
        inx
@search:
        jsr find_line_from
        bcs @found
        bcc @undefined
@from_start:
        jsr find_line
        bcs @found
@undefined:
        ldx #ERROR_UNDEFD_STATEMENT
        jmp error
; Goes on through the statement loop from the end of the line before, as RUN does, so a
; loop of GOTOs alone still meets the RUN/STOP test.
@found: lda OPPTR
        sec
        sbc #1
        sta TXTPTR
        lda OPPTR+1
        sbc #0
        sta TXTPTR+1
        lda #0
        tay
        sta (TXTPTR),y          ; the end of the line before (before the first: as RUN sets it)
        ldx CURLIN+1
        inx
        bne @run                ; in a program a break names the line of the GOTO
        lda LINNUM
        sta CURLIN
        lda LINNUM+1
        sta CURLIN+1
@run:   jmp newstt

stmt_gosub:
        lda #GOSUB_STACK_LOW
        jsr stack_room
        jsr linget
        ; the frame: two bytes where the C64 keeps a return address, the text position
        ; after the number, the line, the token
        pha
        pha
        lda TXTPTR+1
        pha
        lda TXTPTR
        pha
        lda CURLIN+1
        pha
        lda CURLIN
        pha
        lda #TOKEN_GOSUB
        pha
        jmp goto_linnum

stmt_return:
        bne syntax_far2
        ; drops FOR frames above the newest GOSUB frame
@find:  tsx
        lda STACK_PAGE+1,x
        cmp #TOKEN_GOSUB
        beq @found
        cmp #TOKEN_FOR
        bne @missing
        txa
        clc
        adc #FOR_FRAME
        tax
        txs
        jmp @find
@missing:
        ldx #ERROR_RETURN
        jmp error
@found: pla
        pla
        sta CURLIN
        pla
        sta CURLIN+1
        pla
        sta TXTPTR
        pla
        sta TXTPTR+1
        pla
        pla
        jsr skip_statement
        jmp newstt

; IF expr THEN line / statement, IF expr GOTO line.
syntax_far2:
        jmp error_syntax

stmt_if:
        jsr eval_expr
        jsr CHRGOT
        cmp #TOKEN_GOTO
        beq @keyword
        cmp #TOKEN_THEN
        bne syntax_far2
@keyword:
        ldx FACEXP
        bit VALTYP
        bpl @number
        ldx DSCLEN
@number:
        cpx #0
        beq @false
        cmp #TOKEN_GOTO
        beq @goto
        jsr CHRGET
        bcs @statement
        jmp stmt_goto
@goto:  jsr CHRGET
        jmp stmt_goto
@statement:
        jmp execute_char
@false: jmp stmt_rem

; ON expr GOTO/GOSUB line, line ...
stmt_on:
        jsr eval_word
        lda LINNUM+1
        beq @byte
        jmp error_quantity
@byte:  lda LINNUM
        sta COUNT
        jsr CHRGOT
        cmp #TOKEN_GOTO
        beq @kind
        cmp #TOKEN_GOSUB
        bne syntax_far2
@kind:  sta CMPMASK
@next:  dec COUNT
        bne @skip
        jsr CHRGET
        lda CMPMASK
        cmp #TOKEN_GOSUB
        beq @gosub
        jmp stmt_goto
@gosub: jmp stmt_gosub
@skip:  jsr CHRGET
        jsr linget
        jsr CHRGOT
        cmp #','
        beq @next
        jmp newstt              ; fewer lines than the value: go on

; FOR var = start TO limit [STEP step]
stmt_for:
        lda #$80
        sta SUBFLG
        jsr stmt_let_for        ; assigns the start value; FORPNT = the variable
        ; an older loop of this variable ends, with the loops inside it
        jsr find_for_frame
        bne @fresh
        txa
        clc
        adc #FOR_FRAME
        tax
        txs
@fresh: lda #FOR_STACK_LOW      ; room for the frame once an older one is gone
        jsr stack_room
        jsr CHRGOT
        cmp #TOKEN_TO
        beq @to
        jmp error_syntax
@to:
        jsr CHRGET
        jsr eval_numeric
        jsr round_fac
        lda FORPNT
        sta STRTMP
        lda FORPNT+1
        sta STRTMP+1
        ; keep the limit in TEMPF1 while STEP is read
        lda #<TEMPF1
        sta INDEX
        lda #>TEMPF1
        sta INDEX+1
        jsr store_fac
        lda #1
        ldy #1
        jsr set_fac_one
        jsr CHRGOT
        cmp #TOKEN_STEP
        bne @no_step
        jsr CHRGET
        lda STRTMP
        pha
        lda STRTMP+1
        pha
        jsr eval_numeric
        pla
        sta STRTMP+1
        pla
        sta STRTMP
@no_step:
        jsr round_fac
        ; the frame, from its far end: text position, line, limit, step sign, step,
        ; variable, token
        lda TXTPTR+1
        pha
        lda TXTPTR
        pha
        lda CURLIN+1
        pha
        lda CURLIN
        pha
        lda TEMPF1+4
        pha
        lda TEMPF1+3
        pha
        lda TEMPF1+2
        pha
        lda TEMPF1+1
        pha
        lda TEMPF1
        pha
        jsr fac_sign
        pha
        lda FACSGN
        ora #$7F
        and a:FAC1
        sta FAC1
        lda FAC4
        pha
        lda FAC3
        pha
        lda FAC2
        pha
        lda FAC1
        pha
        lda FACEXP
        pha
        lda STRTMP+1
        pha
        lda STRTMP
        pha
        lda #TOKEN_FOR
        pha
        jmp newstt

; FAC = 1.
set_fac_one:
        ldy #1
        jmp byte_to_fac

; Looks for the FOR frame of the variable at FORPNT from the top of the stack down to the
; first GOSUB frame: Z set and X at the frame (its token at $0101,X) when found. Called
; by a statement, so one return address lies above the frames.
find_for_frame:
        tsx
        inx
        inx
@frame: lda STACK_PAGE+1,x
        cmp #TOKEN_FOR
        bne @none
        lda STACK_PAGE+2,x
        cmp FORPNT
        bne @next
        lda STACK_PAGE+3,x
        cmp FORPNT+1
        beq @found
@next:  txa
        clc
        adc #FOR_FRAME
        tax
        jmp @frame
@none:  lda #1                  ; Z clear
@found: rts

; NEXT [var [, var ...]]
stmt_next:
        bne @named
        ; the newest loop
        tsx
        lda STACK_PAGE+1,x
        cmp #TOKEN_FOR
        bne @without
        lda STACK_PAGE+2,x
        sta FORPNT
        lda STACK_PAGE+3,x
        sta FORPNT+1
        jmp @step
@named: ; the name against the newest loop's variable first, as most NEXTs name it
        tsx
        lda STACK_PAGE+1,x
        cmp #TOKEN_FOR
        bne @search
        lda STACK_PAGE+2,x      ; the entry's name lies before its value
        sec
        sbc #2
        sta INDEX
        lda STACK_PAGE+3,x
        sbc #0
        sta INDEX+1
        ldy #0
        lda (INDEX),y
        cmp (TXTPTR),y
        bne @search
        iny
        lda (INDEX),y
        cmp (TXTPTR),y
        bne @one_letter
        cmp #0
        beq @same_name          ; the line ends after a one-letter name
        iny                     ; two letters: the name must end after them
        lda (TXTPTR),y
        jmp @name_end
@one_letter:
        cmp #0
        bne @search             ; the entry has a second letter the text lacks
        lda (TXTPTR),y
@name_end:
        beq @same_name
        cmp #':'
        beq @same_name
        cmp #','
        bne @search
@same_name:                     ; Y: where the name ends
        tya
        clc
        adc TXTPTR
        sta TXTPTR
        bcc @fast_found
        inc TXTPTR+1
@fast_found:
        lda STACK_PAGE+2,x
        sta FORPNT
        lda STACK_PAGE+3,x
        sta FORPNT+1
        jmp @step
@search:
        jsr get_float_var       ; FORPNT = its value
        jsr find_for_frame
        beq @found
@without:
        ldx #ERROR_NEXT
        jmp error
@found: txs                     ; loops inside this one end
@step:  ; the variable plus the step
        tsx
        stx COUNT
        lda FORPNT
        sta INDEX
        lda FORPNT+1
        sta INDEX+1
        jsr load_fac
        tsx
        txa
        clc
        adc #<(STACK_PAGE+4)
        sta INDEX
        lda #>(STACK_PAGE+4)
        sta INDEX+1
        jsr load_arg
        jsr fadd
        lda FORPNT
        sta INDEX
        lda FORPNT+1
        sta INDEX+1
        jsr store_fac
        ; compare with the limit: done when (var - limit) has the step's sign
        ldx COUNT
        txa
        clc
        adc #<(STACK_PAGE+10)
        sta INDEX
        lda #>(STACK_PAGE+10)
        sta INDEX+1
        jsr load_arg
        jsr fac_compare_arg     ; sign of limit - var
        eor #$FF
        clc
        adc #1                  ; sign of var - limit
        ldx COUNT
        cmp STACK_PAGE+9,x
        beq @done
        ; another turn
        lda STACK_PAGE+15,x
        sta CURLIN
        lda STACK_PAGE+16,x
        sta CURLIN+1
        lda STACK_PAGE+17,x
        sta TXTPTR
        lda STACK_PAGE+18,x
        sta TXTPTR+1
        jmp newstt
@done:  txa
        clc
        adc #FOR_FRAME
        tax
        txs
        jsr CHRGOT
        cmp #','
        bne @end
        jsr CHRGET
        jmp @named
@end:   jmp newstt

; LET for FOR: the variable must be a simple number.
stmt_let_for:
        jsr get_float_var
        jsr refuse_reserved
        lda VARPNT
        sta FORPNT
        lda VARPNT+1
        sta FORPNT+1
        lda #0
        sta SUBFLG
        jsr CHRGOT
        cmp #$B2                ; =
        bne syntax_far3
        jsr CHRGET
        jsr eval_numeric
        lda FORPNT
        sta INDEX
        lda FORPNT+1
        sta INDEX+1
        jmp store_fac
syntax_far3:
        jmp error_syntax

stmt_restore:
        bne syntax_far3
        jsr restore_data
        jmp newstt

; Checks that CHRGOT is A and reads past it.
chrget_expect_char:
        pha
        jsr CHRGET
        pla
expect_char:
        ldy #0
        cmp (TXTPTR),y
        bne syntax_far3
        jmp CHRGET
expect_comma:
        lda #','
        bne expect_char

; LIST [from][-[to]]
stmt_list:
        lda #0
        sta LINNUM
        sta LINNUM+1
        jsr CHRGOT
        bcs @no_first
        jsr linget
@no_first:
        lda LINNUM
        sta FNPTR
        lda LINNUM+1
        sta FNPTR+1
        jsr CHRGOT
        beq @single_or_all
        cmp #TOKEN_MINUS
        bne syntax_far3
        jsr CHRGET
        lda #$FF
        sta LINNUM
        sta LINNUM+1
        jsr CHRGOT
        bcs @range
        jsr linget
        jmp @range
@single_or_all:
        lda FNPTR
        ora FNPTR+1
        bne @range              ; LIST n: just line n
        lda #$FF
        sta LINNUM
        sta LINNUM+1
@range: jsr CHRGOT
        bne syntax_far3
        lda LINNUM              ; last line in JMPER
        sta JMPER
        lda LINNUM+1
        sta JMPER+1
        lda FNPTR
        sta LINNUM
        lda FNPTR+1
        sta LINNUM+1
        jsr find_line
@line:  jsr check_stop_key
        ldy #1
        lda (OPPTR),y
        beq @end
        iny
        lda (OPPTR),y           ; past the last line?
        sta LINNUM
        iny
        lda (OPPTR),y
        sta LINNUM+1
        cmp JMPER+1
        bcc @show
        bne @end
        lda LINNUM
        cmp JMPER
        beq @show
        bcs @end
@show:  lda #13                 ; each line on a new row, as on the C64: the first one below
        jsr CHROUT              ; a blank row, the last one ended by READY.'s
        lda LINNUM+1
        ldy LINNUM
        jsr print_uint16
        lda #' '
        jsr CHROUT
        jsr list_line_text
        ldy #0
        lda (OPPTR),y
        tax
        iny
        lda (OPPTR),y
        stx OPPTR
        sta OPPTR+1
        jmp @line
@end:   jmp ready               ; a program ends with its listing, as on the C64

; Prints the text of the line at OPPTR, keywords spelt out.
list_line_text:
        ldy #4
        lda #0
        sta QUOTE
@char:  lda (OPPTR),y
        beq @done
        iny
        cmp #'"'
        bne @not_quote
        pha
        lda QUOTE
        eor #$FF
        sta QUOTE
        pla
@not_quote:
        bit QUOTE
        bmi @plain
        cmp #$80
        bcc @plain
        cmp #$FF
        beq @pi
        cmp #TOKEN_GO+1
        bcs @plain
        sty COUNT
        jsr print_keyword
        ldy COUNT
        jmp @char
@pi:    lda #$DE
@plain: jsr CHROUT
        jmp @char
@done:  rts

; Prints the keyword of token A.
print_keyword:
        and #$7F
        tax
        lda #<keywords
        sta INDEX
        lda #>keywords
        sta INDEX+1
        ldy #0
@find:  dex
        bmi @print
@skip:  lda (INDEX),y
        inc INDEX
        bne @no_carry
        inc INDEX+1
@no_carry:
        cmp #$80
        bcc @skip
        bcs @find
@print: lda (INDEX),y
        pha
        and #$7F
        jsr CHROUT
        iny
        pla
        bpl @print
        rts

        .segment "BASIC_DATA"
banner:
        .byte 147, 13, "    **** TAMO EMU BASIC V2 ****", 13, 13, " 64K RAM SYSTEM  ", 0
bytes_free:
        .byte " BASIC BYTES FREE", 13, 0
ready_text:
        .byte 13, "READY.", 13, 0
error_word:
        .byte "  ERROR", 0
in_word:
        .byte " IN ", 0
