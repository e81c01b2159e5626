; Tamo Emu BASIC: READ from DATA, INPUT from the keyboard, GET.
        .setcpu "6502"
        .include "basic_zp.inc"
        .include "basic_errors.inc"

        .export stmt_read, stmt_input, stmt_get, stmt_input_file
        .import error, error_syntax, newstt, direct_check, skip_statement, get_var, assign
        .import print_text_ay, print_string, read_line, print_crlf_if_needed, expect_char
        .import fin, fac_zero, byte_to_fac, alloc_string, give_new_string, eval_string_literal
        .import input_channel

CHROUT = $FFD2
GETIN  = $FFE4
CLRCHN = $FFCC
TOKEN_DATA = $83

        .segment "BASIC_CODE"

; Swaps TXTPTR with the pointer at page-zero address X (DATPTR or INPPTR).
swap_text_pointer:
        lda TXTPTR
        ldy 0,x
        sta 0,x
        sty TXTPTR
        lda TXTPTR+1
        ldy 1,x
        sta 1,x
        sty TXTPTR+1
        rts

; Reads the variable named at CHRGOT: FORPNT = its value; its type is pushed by the
; caller's successor. Returns with VALTYP/INTFLG of the variable.
item_variable:
        jsr CHRGOT
        jsr get_var
        lda VARPNT
        sta FORPNT
        lda VARPNT+1
        sta FORPNT+1
        rts

; Reads one item at CHRGOT for a variable of type VALTYP/INTFLG (kept in CMPMASK bit 7 /
; DIMCNT bit 7): a number, a quoted string or text up to a comma, colon or end. C set when
; a number was followed by something else.
read_item:
        bit CMPMASK
        bmi @string
        jsr fin
        lda #0
        sta VALTYP
        jsr CHRGOT
        beq @ok
        cmp #','
        beq @ok
        sec
        rts
@string:
        jsr CHRGOT
        cmp #'"'
        bne @plain
        jsr eval_string_literal
        clc
        rts
@plain: lda TXTPTR
        sta DSCADR
        lda TXTPTR+1
        sta DSCADR+1
        ldy #0
@scan:  lda (DSCADR),y
        beq @end
        cmp #','
        beq @end
        cmp #':'
        beq @end
        iny
        bne @scan
@end:   sty DSCLEN
        tya
        clc
        adc TXTPTR
        sta TXTPTR
        bcc @typed
        inc TXTPTR+1
@typed: lda #$FF
        sta VALTYP
@ok:    clc
        rts

; Keeps the variable's type for read_item and assign.
note_type:
        lda VALTYP
        sta CMPMASK
        lda INTFLG
        sta DIMCNT
        rts

restore_type:
        lda CMPMASK
        sta VALTYP
        lda DIMCNT
        sta INTFLG
        rts

; READ var [, var ...]
stmt_read:
@variable:
        jsr item_variable
        jsr note_type
        ldx #DATPTR
        jsr swap_text_pointer
        jsr CHRGOT
        cmp #','
        beq @next_item
        jsr find_data
        jmp @item
@next_item:
        jsr CHRGET
@item:  jsr read_item
        bcc @good
        lda DATLIN              ; a bad number is a syntax error of the DATA line
        sta CURLIN
        lda DATLIN+1
        sta CURLIN+1
        jmp error_syntax
@good:  ldx #DATPTR
        jsr swap_text_pointer
        lda VALTYP
        eor CMPMASK
        bpl @assign
        jmp error_syntax
@assign:
        jsr restore_type
        jsr assign
        jsr CHRGOT
        cmp #','
        bne @done
        jsr CHRGET
        jmp @variable
@done:  jmp newstt

; Moves TXTPTR to the first item of the next DATA statement; OUT OF DATA when none is left.
find_data:
@statement:
        jsr CHRGOT
        bne @skip
        cmp #':'
        beq @start
        ; the end of a line: the next one, if any
        ldy #2
        lda (TXTPTR),y
        bne @line
        ldx #ERROR_DATA
        ; the error names the line that READ is in
        txa
        pha
        ldx #DATPTR
        jsr swap_text_pointer
        pla
        tax
        jmp error
@line:  iny
        lda (TXTPTR),y
        sta DATLIN
        iny
        lda (TXTPTR),y
        sta DATLIN+1
        tya
        clc
        adc TXTPTR
        sta TXTPTR
        bcc @start
        inc TXTPTR+1
@start: jsr CHRGET
        cmp #TOKEN_DATA
        beq @found
@skip:  jsr skip_statement
        jmp @statement
@found: jmp CHRGET

; INPUT ["prompt";] var [, var ...]
stmt_input:
        jsr direct_check
        cmp #'"'
        bne @no_prompt
        jsr eval_string_literal
        lda #';'
        jsr expect_char
        lda DSCLEN
        sta JMPER               ; the prompt, shown again after REDO FROM START
        lda DSCADR
        sta JMPER+1
        lda DSCADR+1
        sta JMPER+2
        jmp input_variables
@no_prompt:
        lda #0
        sta JMPER
; The variables of INPUT or INPUT#; from a file there is neither prompt nor question mark.
input_variables:
        lda TXTPTR              ; the variables start here
        sta OPPTR
        lda TXTPTR+1
        sta OPPTR+1
@ask:   lda JMPER
        sta DSCLEN
        lda JMPER+1
        sta DSCADR
        lda JMPER+2
        sta DSCADR+1
        jsr print_string
        lda #<question
        ldy #>question
        jsr print_unless_file
        jsr read_answer
        lda BUF
        bne @answer
        jmp @skip_rest          ; Return alone: the variables keep their values
@answer:
@variable:
        jsr item_variable
        jsr note_type
        ldx #INPPTR
        jsr swap_text_pointer
        jsr CHRGOT
        cmp #','
        beq @next
        ; the answer ran out: ask for more
        ldx #INPPTR
        jsr swap_text_pointer
        lda #<more_question
        ldy #>more_question
        jsr print_unless_file
        jsr read_answer
        ldx #INPPTR
        jsr swap_text_pointer
@next:  jsr CHRGET
        jsr read_item
        bcs @redo
        lda VALTYP
        eor CMPMASK
        bmi @redo
        ldx #INPPTR
        jsr swap_text_pointer
        jsr restore_type
        jsr assign
        jsr CHRGOT
        cmp #','
        bne @all
        jsr CHRGET
        jmp @variable
@all:   ldy #0
        lda (INPPTR),y
        beq @done
        lda #<extra_ignored
        ldy #>extra_ignored
        jsr print_unless_file
@done:  jmp input_done
@redo:  ldx #INPPTR
        jsr swap_text_pointer
        ldx #ERROR_FILE_DATA    ; a file cannot be asked again
        lda CHANNL
        beq @ask_again
        jmp error
@ask_again:
        lda #<redo_text
        ldy #>redo_text
        jsr print_text_ay
        lda OPPTR
        sta TXTPTR
        lda OPPTR+1
        sta TXTPTR+1
        jmp @ask
@skip_rest:
        jsr skip_statement
        jmp input_done

; After INPUT, INPUT#, GET and GET#: a file's channel is closed again.
input_done:
        lda CHANNL
        beq @screen
        jsr CLRCHN
        lda #0
        sta CHANNL
@screen:
        jmp newstt

; Prints the text at A/Y unless the input comes from a file.
print_unless_file:
        ldx CHANNL
        bne @quiet
        jmp print_text_ay
@quiet: rts

; INPUT# file, var [, var ...]: like INPUT, not in direct mode (the answer is read where
; the direct line lies).
stmt_input_file:
        jsr direct_check
        jsr input_channel
        lda #0
        sta JMPER
        jmp input_variables

; A line from the keyboard into BUF; INPPTR just before it.
read_answer:
        jsr read_line
        lda #','                ; as if an item had just ended
        sta BUF-1
        lda #<(BUF-1)
        sta INPPTR
        lda #>(BUF-1)
        sta INPPTR+1
        rts

; GET var [, var ...]: the next key, or none ("" or 0). GET# file, var ...: the next
; character of the file.
stmt_get:
        cmp #'#'
        bne @keys
        jsr CHRGET
        jsr input_channel
        jmp get_variables
@keys:  jsr direct_check
get_variables:
@variable:
        jsr item_variable
        jsr note_type
        jsr GETIN
        sta COUNT
        bit CMPMASK
        bmi @string
        lda COUNT
        beq @zero
        sec
        sbc #'0'
        cmp #10
        bcc @digit
        jmp error_syntax
@digit: tay
        jsr byte_to_fac
        jmp @store
@zero:  jsr fac_zero
        lda #0
        sta VALTYP
        jmp @store
@string:
        lda #0
        sta DSCLEN
        lda COUNT
        beq @empty
        lda #1
        jsr alloc_string
        lda COUNT
        ldy #0
        sta (FRESPC),y
        lda #1
        jsr give_new_string
        jmp @store
@empty: sta DSCLEN
        lda #$FF
        sta VALTYP
@store: jsr restore_type
        jsr assign
        jsr CHRGOT
        cmp #','
        bne @done
        jsr CHRGET
        jmp @variable
@done:  jmp input_done

        .segment "BASIC_DATA"
question:      .byte "? ", 0
more_question: .byte "?? ", 0
redo_text:     .byte "?REDO FROM START", 13, 0
extra_ignored: .byte "?EXTRA IGNORED", 13, 0
