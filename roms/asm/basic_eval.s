; Tamo Emu BASIC: expressions, variables and arrays, strings and their garbage collection,
; and the statements built on them (LET, PRINT, POKE, SYS, DIM, READ, INPUT, GET, DEF).
        .setcpu "6502"
        .include "basic_zp.inc"
        .include "basic_errors.inc"

        .export refuse_reserved, eval_expr, eval_numeric, eval_word, eval_byte, stmt_let, get_float_var
        .export stmt_print, stmt_poke, stmt_sys, stmt_dim, stmt_wait, stmt_def
        .export get_var, assign, push_temp, pop_temp_to_dsc, give_new_string, is_letter
        .export find_simple, value_of_var, eval_string_literal
        .export fn_sgn, fn_int, fn_abs, fn_usr, fn_fre, fn_pos, fn_peek, fn_len, fn_str
        .export fn_val, fn_asc, fn_chr, alloc_string, collect_garbage, require_number
        .export require_string, print_string, eval_string, print_list

        .import error, error_syntax, error_type, error_quantity, error_memory, newstt
        .import expect_char, expect_comma, direct_check, move_up, skip_statement
        .import print_crlf_if_needed, check_stop_key
        .import fac_zero, load_fac, load_arg, store_fac, fac_to_arg, arg_to_fac, round_fac
        .import fadd, fsub, fmul, fdiv, fac_negate, int_to_fac, byte_to_fac, word_to_fac
        .import fac_to_int16, fac_to_word, fac_int, fac_sign, fac_compare_arg, fac_abs
        .import fin, fout, load_fac_ay, load_arg_ay, fpow, function_entries, normalize, time_string, set_time_string

CHROUT = $FFD2
GETIN  = $FFE4
RDTIM  = $FFDE

TOKEN_FN     = $A5
TOKEN_TAB    = $A3
TOKEN_SPC    = $A6
TOKEN_NOT    = $A8
TOKEN_PLUS   = $AA
TOKEN_MINUS  = $AB
TOKEN_GREATER = $B1
TOKEN_EQUAL  = $B2
TOKEN_LESS   = $B3
TOKEN_SGN    = $B4
TOKEN_CHR    = $C7
TOKEN_LEFT   = $C8
TOKEN_MID    = $CA
TOKEN_PI     = $FF

PRECEDENCE_COMPARE = $64
MARK_TEMPORARY = $FF             ; what waits on the stack under a pending operand: a string
MARK_VARIABLE  = $FE             ; on TEMPST, a variable's string, or 0 and a number
; The lowest stack pointer an operand starts from: room for 24 GOSUBs and an expression, as
; on the C64; what the operand itself pushes stays above the functions' work cells.
EVAL_STACK_LOW   = $40
PRECEDENCE_NOT   = $5A
PRECEDENCE_MINUS = $7D
SUBSCRIPTS = $0293              ; $0293-$02A2: up to 8 subscripts of the array being found,
                                ; high first, in the C64 KERNAL's RS-232 cells (ours has none)
MAX_SUBSCRIPTS = 8

        .segment "BASIC_CODE"

; --- evaluation ---

; A number or string at CHRGOT into FAC or DSC; VALTYP tells which.
eval_expr:
        lda #0
; Evaluates while the operators bind tighter than precedence A.
eval_prec:
        pha
        tsx
        cpx #EVAL_STACK_LOW
        bcs @room
        jmp error_memory        ; nested too deep, as the C64 says
@room:  jsr eval_operand
@operator:
        jsr CHRGOT
        cmp #TOKEN_GREATER
        bcc @arithmetic
        cmp #TOKEN_LESS+1
        bcs @done
        ; comparisons: >, =, < and their pairs
        tsx
        lda #PRECEDENCE_COMPARE
        cmp STACK_PAGE+1,x
        bcc @done
        beq @done
        lda #0
        sta CMPMASK
@relation:
        jsr CHRGOT
        sec
        sbc #TOKEN_GREATER
        bcc @relation_end
        cmp #3
        bcs @relation_end
        tax
        lda relation_bits,x
        ora CMPMASK
        sta CMPMASK
        jsr CHRGET
        jmp @relation
@relation_end:
        lda CMPMASK
        ldx #7
        ldy #PRECEDENCE_COMPARE
        bne @apply
@arithmetic:
        cmp #TOKEN_PLUS
        bcc @done
        sbc #TOKEN_PLUS         ; carry is set
        tax
        ldy precedences,x
        tya
        tsx
        cmp STACK_PAGE+1,x
        bcc @done
        beq @done
        jsr CHRGOT
        sec
        sbc #TOKEN_PLUS
        tax
        jsr CHRGET
        lda #0
@apply: ; A = comparison mask, X = operator, Y = its precedence
        pha
        txa
        pha
        sty COUNT
        jsr push_value
        lda COUNT
        jsr eval_prec           ; the right operand
        jsr pull_value_to_arg   ; the left one; C set when it was a string
        pla
        tax
        pla
        sta CMPMASK
        jsr apply_operator
        jmp @operator
@done:  pla
        rts

        .segment "BASIC_STACK_CODE"  ; in the room after the steps by ten

; Pushes the value just evaluated: a string descriptor goes to TEMPST, a number onto the
; 6502 stack below the return address.
push_value:
        pla
        sta JMPER+1
        pla
        sta JMPER+2
        bit VALTYP
        bmi @string
        jsr round_fac
        lda FACSGN
        pha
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
        lda #0
        pha
        jmp @back
@string:
        jsr string_of_variable
        bcc @temporary
        lda VARPNT+1            ; a simple variable's string waits as the address of its
        pha                     ; descriptor, as on the C64: no temporary, and the garbage
        lda VARPNT              ; collection moves it with the variable
        pha
        lda #MARK_VARIABLE
        pha
        bne @back
@temporary:
        jsr push_temp
        lda #MARK_TEMPORARY
        pha
@back:  lda JMPER+2
        pha
        lda JMPER+1
        pha
        rts

pull_value_to_arg:
        pla
        sta JMPER+1
        pla
        sta JMPER+2
        pla
        bne @string
        pla
        sta ARGEXP
        pla
        sta ARG1
        pla
        sta ARG2
        pla
        sta ARG3
        pla
        sta ARG4
        pla
        sta ARGSGN
        clc
        bcc @back
@string:
        cmp #MARK_VARIABLE
        bne @temporary
        pla                     ; the variable's descriptor as it is now, onto TEMPST
        sta STRTMP
        pla
        sta STRTMP+1
        ldx TEMPPT
        cpx #9
        bcs @complex
        ldy #0
        lda (STRTMP),y
        sta TEMPST,x
        iny
        lda (STRTMP),y
        sta TEMPST+1,x
        iny
        lda (STRTMP),y
        sta TEMPST+2,x
        inx
        inx
        inx
        stx TEMPPT
@temporary:
        sec
@back:  lda JMPER+2
        pha
        lda JMPER+1
        pha
        rts

@complex:
        ldx #ERROR_COMPLEX
        jmp error

; C set when DSC is the string of the simple string variable at VARPNT.
string_of_variable:
        lda VARPNT
        cmp VARTAB
        lda VARPNT+1
        sbc VARTAB+1
        bcc @no
        lda VARPNT
        cmp ARYTAB
        lda VARPNT+1
        sbc ARYTAB+1
        bcs @no
        ldy #0
        lda (VARPNT),y
        cmp DSCLEN
        bne @no
        iny
        lda (VARPNT),y
        cmp DSCADR
        bne @no
        iny
        lda (VARPNT),y
        cmp DSCADR+1
        bne @no
        sec                     ; and the entry's name is a string's
        lda VARPNT
        sbc #1
        sta INDEX
        lda VARPNT+1
        sbc #0
        sta INDEX+1
        ldy #0
        lda (INDEX),y
        asl a                   ; C: the second name byte's top bit
        rts
@no:    clc
        rts

        .segment "BASIC_CODE"

; X = operator (0 + 1 - 2 * 3 / 4 ^ 5 AND 6 OR 7 comparison), left operand in ARG or on
; TEMPST (C set), right one in FAC or DSC.
apply_operator:
        bcs @strings
        bit VALTYP
        bmi @mismatch
        lda operator_low,x
        sta JMPER+1
        lda operator_high,x
        sta JMPER+2
        jmp (JMPER+1)
@strings:
        bit VALTYP
        bpl @mismatch
        cpx #0
        bne @not_plus
        jmp concatenate
@not_plus:
        cpx #7
        beq compare_strings
@mismatch:
        jmp error_type

op_and: jsr both_int16
        lda FAC3
        and a:ARG3
        tay
        lda FAC4
        and a:ARG4
        jmp give_int_ya
op_or:  jsr both_int16
        lda FAC3
        ora ARG3
        tay
        lda FAC4
        ora ARG4
give_int_ya:
        sta FAC4
        tya
        ldy FAC4
        jmp int_to_fac

; FAC3/FAC4 = FAC as 16 bits, ARG3/ARG4 = ARG as 16 bits.
both_int16:
        jsr fac_to_int16
        lda FAC3
        pha
        lda FAC4
        pha
        jsr arg_to_fac
        jsr fac_to_int16
        lda FAC3
        sta ARG3
        lda FAC4
        sta ARG4
        pla
        sta FAC4
        pla
        sta FAC3
        rts

op_compare:
        jsr fac_compare_arg     ; sign of left - right
give_comparison:
        tax
        inx                     ; 0 below, 1 equal, 2 above
        lda comparison_bits,x
        and a:CMPMASK
        beq @false
        lda #$FF
        tay
        jmp int_to_fac
@false: jmp fac_zero

compare_strings:
        jsr pop_temp_to_strtmp  ; left in STRTMP (address) / TMP (length)
        ldy #0
@byte:  cpy TMP
        beq @left_ended
        cpy DSCLEN
        beq @above
        lda (STRTMP),y
        cmp (DSCADR),y
        bcc @below
        bne @above
        iny
        bne @byte
@left_ended:
        cpy DSCLEN
        beq @equal
@below: lda #$FF
        bne @result
@above: lda #1
        bne @result
@equal: lda #0
@result:
        ldx #0
        stx VALTYP
        jmp give_comparison

; Left (on TEMPST) + right (DSC) as a new string.
concatenate:
        ldy TEMPPT
        lda TEMPST-3,y
        clc
        adc DSCLEN
        bcc @fits
        ldx #ERROR_LONG
        jmp error
@fits:  jsr alloc_string
        jsr pop_temp_to_strtmp
        lda FRESPC              ; copy the left part
        sta INDEX2
        lda FRESPC+1
        sta INDEX2+1
        ldy #0
@left:  cpy TMP
        beq @right
        lda (STRTMP),y
        sta (INDEX2),y
        iny
        bne @left
@right: tya
        clc
        adc INDEX2
        sta INDEX2
        bcc @copy
        inc INDEX2+1
@copy:  ldy #0
@byte:  cpy DSCLEN
        beq @done
        lda (DSCADR),y
        sta (INDEX2),y
        iny
        bne @byte
@done:  tya
        clc
        adc TMP
        jmp give_new_string

; DSC = the string of length A just allocated at FRESPC.
give_new_string:
        sta DSCLEN
        lda FRESPC
        sta DSCADR
        lda FRESPC+1
        sta DSCADR+1
        lda #$FF
        sta VALTYP
        rts

push_temp:
        ldy TEMPPT
        cpy #9
        bcc @room
        ldx #ERROR_COMPLEX
        jmp error
@room:  lda DSCLEN
        sta TEMPST,y
        lda DSCADR
        sta TEMPST+1,y
        lda DSCADR+1
        sta TEMPST+2,y
        iny
        iny
        iny
        sty TEMPPT
        rts

; The newest TEMPST entry: address to STRTMP, length to TMP.
pop_temp_to_strtmp:
        ldy TEMPPT
        dey
        dey
        dey
        sty TEMPPT
        lda TEMPST,y
        sta TMP
        lda TEMPST+1,y
        sta STRTMP
        lda TEMPST+2,y
        sta STRTMP+1
        rts

pop_temp_to_dsc:
        jsr pop_temp_to_strtmp
        lda TMP
        sta DSCLEN
        lda STRTMP
        sta DSCADR
        lda STRTMP+1
        sta DSCADR+1
        lda #$FF
        sta VALTYP
        rts

eval_numeric:
        jsr eval_expr
require_number:
        bit VALTYP
        bmi type_error
        rts
eval_string:
        jsr eval_expr
require_string:
        bit VALTYP
        bpl type_error
        rts
type_error:
        jmp error_type

; LINNUM = a number 0-65535.
eval_word:
        jsr eval_numeric
        jmp fac_to_word

; X = a number 0-255.
eval_byte:
        jsr eval_word
        lda LINNUM+1
        bne @bad
        ldx LINNUM
        rts
@bad:   jmp error_quantity

expect_close:
        lda #')'
        jmp expect_char

; One operand: a number, string, variable, function or parenthesised expression.
eval_operand:
        lda #0
        sta VALTYP
        jsr CHRGOT
        bcs @not_digit
@number:
        jmp fin
@not_digit:
        cmp #'.'
        beq @number
        cmp #TOKEN_MINUS
        beq @minus
        cmp #TOKEN_PLUS
        beq @plus
        cmp #'"'
        beq string_literal
        cmp #TOKEN_NOT
        beq @not
        cmp #'('
        beq @parenthesis
        cmp #TOKEN_PI
        beq @pi
        cmp #TOKEN_FN
        bne @function
        jmp eval_fn
@function:
        cmp #TOKEN_SGN
        bcc @variable
        cmp #TOKEN_MID+1
        bcs @syntax
        jmp eval_function
@variable:
        jsr is_letter
        bcc @syntax
        jmp eval_variable
@syntax:
        jmp error_syntax
@minus: jsr CHRGET
        lda #PRECEDENCE_MINUS
        jsr eval_prec
        jsr require_number
        jmp fac_negate
@plus:  jsr CHRGET
        jmp eval_operand
@not:   jsr CHRGET
        lda #PRECEDENCE_NOT
        jsr eval_prec
        jsr require_number
        jsr fac_to_int16
        lda FAC3
        eor #$FF
        tay
        lda FAC4
        eor #$FF
        jmp give_int_ya
@parenthesis:
        jsr CHRGET
        jsr eval_expr
        jmp expect_close
@pi:    lda #<pi_value
        ldy #>pi_value
        jsr load_fac_ay
        jmp CHRGET

; "text": DSC points into the line; TXTPTR moves past the closing quote.
eval_string_literal:
string_literal:
        clc
        lda TXTPTR
        adc #1
        sta DSCADR
        lda TXTPTR+1
        adc #0
        sta DSCADR+1
        ldy #0
@scan:  lda (DSCADR),y
        beq @end
        cmp #'"'
        beq @closed
        iny
        bne @scan
@closed:
        sty DSCLEN
        iny
        iny
        bne @advance
@end:   sty DSCLEN
        iny
@advance:
        tya
        clc
        adc TXTPTR
        sta TXTPTR
        bcc @typed
        inc TXTPTR+1
@typed: lda #$FF
        sta VALTYP
        dec TXTPTR              ; CHRGET reads the character after the literal
        lda TXTPTR
        cmp #$FF
        bne @read
        dec TXTPTR+1
@read:  jmp CHRGET

; C set when A is a letter.
is_letter:
        cmp #'A'
        bcc @no
        cmp #'Z'+1
        bcs @not
        sec
        rts
@not:   clc
@no:    rts

; --- variables ---

; Reads a variable name at CHRGOT and finds or creates it (an array element when a
; parenthesis follows and SUBFLG allows it). VARPNT = its value, VALTYP/INTFLG its type.
get_var:
        jsr is_letter
        bcs @letter
        jmp error_syntax
@letter:
        sta VARNAM
        ldx #0
        stx VARNAM+1
        stx VALTYP
        stx INTFLG
        jsr CHRGET
        bcc @second
        jsr is_letter
        bcc @suffix
@second:
        sta VARNAM+1
@more:  jsr CHRGET
        bcc @more
        jsr is_letter
        bcs @more
@suffix:
        cmp #'$'
        bne @not_string
        lda #$FF
        sta VALTYP
        lda VARNAM+1
        ora #$80
        sta VARNAM+1
        bne @after_suffix
@not_string:
        cmp #'%'
        bne @typed
        lda SUBFLG
        bne @syntax_error       ; FOR and FN take no integer variable
        lda #$80
        sta INTFLG
        ora VARNAM
        sta VARNAM
        lda VARNAM+1
        ora #$80
        sta VARNAM+1
@after_suffix:
        jsr CHRGET
@typed: cmp #'('
        bne find_simple
        bit SUBFLG
        bmi find_simple
        jmp find_array_element
@syntax_error:
        jmp error_syntax

; VARPNT = the value of the simple variable VARNAM, created with value 0 when missing.
find_simple:
        lda VARTAB+1
        sta INDEX+1
        lda VARTAB
        ldy #0
@next:  sta INDEX               ; A: INDEX's low byte
        cmp ARYTAB
        beq @maybe_end
@compare:
        lda (INDEX),y
        cmp VARNAM
        beq @first
@skip:  lda INDEX
        clc
        adc #7
        bcc @next
        inc INDEX+1
        bcs @next
@maybe_end:
        lda INDEX+1
        cmp ARYTAB+1
        bne @compare
        beq @create
@first: iny
        lda (INDEX),y
        dey
        cmp VARNAM+1
        bne @skip
@found: clc
        lda INDEX
        adc #2
        sta VARPNT
        lda INDEX+1
        adc #0
        sta VARPNT+1
        rts
@create:
        lda #7
        jsr make_room_below_arrays
        ; the arrays move up 7 bytes
        lda ARYTAB
        sta INDEX
        lda ARYTAB+1
        sta INDEX+1
        clc
        lda ARYTAB
        adc #7
        sta INDEX2
        lda ARYTAB+1
        adc #0
        sta INDEX2+1
        sec
        lda STREND
        sbc ARYTAB
        sta STRTMP
        lda STREND+1
        sbc ARYTAB+1
        sta STRTMP+1
        jsr move_up
        lda ARYTAB
        sta INDEX
        lda ARYTAB+1
        sta INDEX+1
        ldy #0
        lda VARNAM
        sta (INDEX),y
        iny
        lda VARNAM+1
        sta (INDEX),y
        lda #0
@zero:  iny
        sta (INDEX),y
        cpy #6
        bne @zero
        clc
        lda ARYTAB
        adc #7
        sta ARYTAB
        bcc @end
        inc ARYTAB+1
@end:   clc
        lda STREND
        adc #7
        sta STREND
        bcc @found
        inc STREND+1
        jmp @found

; Errors unless A more bytes fit between STREND and the strings (after a collection).
make_room_below_arrays:
        sta TMP
        jsr room_check
        bcc @ok
        jsr collect_garbage
        jsr room_check
        bcc @ok
        jmp error_memory
@ok:    rts

; C clear when STREND + TMP (+ LINNUM high) stays below FRETOP.
room_check:
        clc
        lda STREND
        adc TMP
        tax
        lda STREND+1
        adc #0
        cmp FRETOP+1
        bcc @done
        bne @full
        cpx FRETOP
        bcc @done
@full:  sec
@done:  rts

; Reads a number variable's name for FOR and NEXT: a simple, non-integer variable.
get_float_var:
        lda #$80
        sta SUBFLG
        jsr CHRGOT
        jsr get_var
        lda #0
        sta SUBFLG
        bit VALTYP
        bmi @bad
        lda VARPNT
        sta FORPNT
        lda VARPNT+1
        sta FORPNT+1
        rts
@bad:   jmp error_type

; --- arrays ---

; The element of the array VARNAM whose subscripts follow at CHRGOT ('('): VARPNT.
find_array_element:
        lda DIMFLG
        pha
        lda VARNAM
        pha
        lda VARNAM+1
        pha
        lda VALTYP
        pha
        lda INTFLG
        pha
        lda #0
        pha                     ; subscripts so far
@subscript:
        jsr CHRGET
        lda #0
        sta DIMFLG
        jsr eval_numeric
        jsr fac_to_int16
        lda FAC3
        bpl @positive
        jmp error_quantity
@positive:
        pla
        tax
        inx
        lda FAC4
        pha
        lda FAC3
        pha
        txa
        pha
        jsr CHRGOT
        cmp #','
        beq @subscript
        pla
        sta DIMCNT
        jsr expect_close
        ; subscripts into SUBSCRIPTS, the last one first
        ldx DIMCNT
        cpx #MAX_SUBSCRIPTS+1
        bcc @few
        jmp subscript_error
@few:   ldy #0
@pull:  pla
        sta SUBSCRIPTS+1,y
        pla
        sta SUBSCRIPTS,y
        iny
        iny
        dex
        bne @pull
        pla
        sta INTFLG
        pla
        sta VALTYP
        pla
        sta VARNAM+1
        pla
        sta VARNAM
        pla
        sta DIMFLG
        ; element size
        ldx #5
        lda VALTYP
        beq @sized
        ldx #3
@sized: lda INTFLG
        beq @size_done
        ldx #2
@size_done:
        stx ELSIZE
        ; look for the array
        lda ARYTAB
        sta INDEX
        lda ARYTAB+1
        sta INDEX+1
@array: lda INDEX
        cmp STREND
        bne @compare
        lda INDEX+1
        cmp STREND+1
        bne @compare
        jmp create_array
@compare:
        ldy #0
        lda (INDEX),y
        cmp VARNAM
        bne @skip
        iny
        lda (INDEX),y
        cmp VARNAM+1
        beq found_array
@skip:  ldy #2
        lda (INDEX),y
        clc
        adc INDEX
        tax
        iny
        lda (INDEX),y
        adc INDEX+1
        sta INDEX+1
        stx INDEX
        jmp @array

subscript_error:
        ldx #ERROR_SUBSCRIPT
        jmp error

found_array:
        lda DIMFLG
        beq array_element
        ldx #ERROR_REDIM
        jmp error
array_element:
        ldy #4
        lda (INDEX),y
        cmp DIMCNT
        bne subscript_error
; VARPNT = the element of the array at INDEX for SUBSCRIPTS.
element_address:
        lda #0
        sta LINNUM              ; offset in elements
        sta LINNUM+1
        ldx #0
        ldy #5
@dimension:
        ; check the subscript against the size (high byte first in the header)
        lda SUBSCRIPTS+1,x
        cmp (INDEX),y
        bcc @ok
        bne subscript_error
        iny
        lda SUBSCRIPTS,x
        cmp (INDEX),y
        bcs subscript_error
        dey
@ok:    ; LINNUM = LINNUM * size + subscript
        lda (INDEX),y
        sta WORK+1
        iny
        lda (INDEX),y
        sta WORK
        iny
        sty COUNT
        jsr multiply_linnum
        lda SUBSCRIPTS,x
        clc
        adc LINNUM
        sta LINNUM
        lda SUBSCRIPTS+1,x
        adc LINNUM+1
        sta LINNUM+1
        inx
        inx
        ldy COUNT
        dec DIMCNT
        bne @dimension
        ; VARPNT = INDEX + Y + LINNUM * ELSIZE (2, 3 or 5: the offset fits, as the
        ; array does)
        lda LINNUM
        sta WORK
        lda LINNUM+1
        sta WORK+1
        asl LINNUM
        rol LINNUM+1
        lda ELSIZE
        cmp #3
        bcc @sized
        beq @plus_one
        asl LINNUM
        rol LINNUM+1
@plus_one:
        clc
        lda LINNUM
        adc WORK
        sta LINNUM
        lda LINNUM+1
        adc WORK+1
        sta LINNUM+1
@sized: tya
        clc
        adc LINNUM
        sta LINNUM
        bcc @add
        inc LINNUM+1
@add:   clc
        lda INDEX
        adc LINNUM
        sta VARPNT
        lda INDEX+1
        adc LINNUM+1
        sta VARPNT+1
        rts

; LINNUM = LINNUM * WORK (16 bits); OUT OF MEMORY beyond. Keeps X and Y.
multiply_linnum:
        lda LINNUM
        ora LINNUM+1
        beq @zero               ; the first subscript's offset so far: nothing to do
        lda LINNUM
        sta WORK+2
        lda LINNUM+1
        sta WORK+3
        lda #0
        sta LINNUM
        sta LINNUM+1
        txa
        pha
        ldx #16
@bit:   asl LINNUM
        rol LINNUM+1
        bcs @overflow
        asl WORK
        rol WORK+1
        bcc @next
        clc
        lda LINNUM
        adc WORK+2
        sta LINNUM
        lda LINNUM+1
        adc WORK+3
        sta LINNUM+1
        bcs @overflow
@next:  dex
        bne @bit
        pla
        tax
@zero:  rts
@overflow:
        jmp error_memory

; A new array VARNAM with the sizes SUBSCRIPTS+1 (DIM) or 11 each (first use).
create_array:
        ; header: name, total size, dimensions, sizes (high byte first); then the elements
        lda DIMCNT
        asl a
        clc
        adc #5
        sta FNPTR               ; header bytes
        lda ELSIZE
        sta LINNUM
        lda #0
        sta LINNUM+1
        ldx #0
        ldy DIMCNT
@size:  jsr dimension_size
        jsr multiply_linnum
        inx
        inx
        dey
        bne @size
        clc
        lda LINNUM
        adc FNPTR
        sta LINNUM
        bcc @sized
        inc LINNUM+1
        beq @too_big
@sized: jsr array_room
        bcc @fits
        jsr collect_garbage
        jsr array_room
        bcc @fits
@too_big:
        jmp error_memory
@fits:  lda STREND
        sta INDEX
        lda STREND+1
        sta INDEX+1
        clc
        lda STREND
        adc LINNUM
        sta STREND
        lda STREND+1
        adc LINNUM+1
        sta STREND+1
        ldy #0
        lda VARNAM
        sta (INDEX),y
        iny
        lda VARNAM+1
        sta (INDEX),y
        iny
        lda LINNUM
        sta (INDEX),y
        iny
        lda LINNUM+1
        sta (INDEX),y
        iny
        lda DIMCNT
        sta (INDEX),y
        ldx #0
@sizes: jsr dimension_size
        iny
        lda WORK+1
        sta (INDEX),y
        iny
        lda WORK
        sta (INDEX),y
        inx
        inx
        iny
        cpy FNPTR
        dey
        bcc @sizes
        ; zero the elements
        sec
        lda LINNUM
        sbc FNPTR
        sta STRTMP
        lda LINNUM+1
        sbc #0
        sta STRTMP+1
        clc
        lda INDEX
        adc FNPTR
        sta INDEX2
        lda INDEX+1
        adc #0
        sta INDEX2+1
        lda #0
        tay
        ldx STRTMP+1
        beq @rest
@page:  sta (INDEX2),y
        iny
        bne @page
        inc INDEX2+1
        dex
        bne @page
@rest:  ldx STRTMP
        beq @cleared
@byte:  sta (INDEX2),y
        iny
        dex
        bne @byte
@cleared:
        lda DIMFLG
        bne @dim_done
        jmp array_element
@dim_done:
        rts

; WORK = the size of dimension X/2: its subscript + 1 under DIM, else 11.
dimension_size:
        lda DIMFLG
        bne @given
        lda #11
        sta WORK
        lda #0
        sta WORK+1
        rts
@given: clc
        lda SUBSCRIPTS,x
        adc #1
        sta WORK
        lda SUBSCRIPTS+1,x
        adc #0
        sta WORK+1
        rts

; C clear when LINNUM more bytes fit between STREND and FRETOP.
array_room:
        clc
        lda STREND
        adc LINNUM
        tax
        lda STREND+1
        adc LINNUM+1
        bcs @full
        cmp FRETOP+1
        bcc @done
        bne @full
        cpx FRETOP
        bcc @done
@full:  sec
@done:  rts

; DIM name(sizes) [, ...]
stmt_dim:
        lda #$FF
        sta DIMFLG
        jsr CHRGOT
        jsr get_var
        lda #0
        sta DIMFLG
        jsr CHRGOT
        cmp #','
        bne @end
        jsr CHRGET
        jmp stmt_dim
@end:   jmp newstt

; --- reading variables in expressions ---

eval_variable:
        jsr get_var
        ; TI, TI$ and ST read the clock and the status
        lda VARNAM
        cmp #'T'
        bne @status
        lda VARNAM+1
        cmp #'I'
        beq time_number
        cmp #'I'|$80
        bne value_of_var
        jmp time_string
@status:
        cmp #'S'
        bne value_of_var
        lda VARNAM+1
        cmp #'T'
        bne value_of_var
        ldy STATUS
        jmp byte_to_fac

; FAC or DSC = the value at VARPNT.
value_of_var:
        bit VALTYP
        bmi @string
        bit INTFLG
        bmi @integer
        lda VARPNT
        ldy VARPNT+1
        jmp load_fac_ay
@integer:
        ldy #0
        lda (VARPNT),y
        pha
        iny
        lda (VARPNT),y
        tay
        pla
        ldx #0
        stx INTFLG
        jmp int_to_fac
@string:
        ldy #0
        lda (VARPNT),y
        sta DSCLEN
        iny
        lda (VARPNT),y
        sta DSCADR
        iny
        lda (VARPNT),y
        sta DSCADR+1
        rts

time_number:
        jsr RDTIM
        sty FAC1
        stx FAC2
        sta FAC3
        lda #0
        sta FAC4
        sta FACSGN
        sta FACOV
        lda #152
        sta FACEXP
        jmp normalize


; --- LET ---

stmt_let:
        jsr CHRGOT
        jsr get_var
        jsr refuse_reserved
        lda VARNAM
        ldx VARNAM+1
        cmp #'T'
        bne @ordinary
        cpx #'I'|$80
        bne @ordinary
        lda #TOKEN_EQUAL        ; TI$ = "HHMMSS" sets the clock
        jsr expect_char
        jsr eval_string
        jsr set_time_string
        jmp newstt
@ordinary:
        lda VARPNT
        sta FORPNT
        lda VARPNT+1
        sta FORPNT+1
        lda VALTYP
        pha
        lda INTFLG
        pha
        lda #TOKEN_EQUAL
        jsr expect_char
        jsr eval_expr
        pla
        sta INTFLG
        pla
        eor VALTYP
        bpl @same
        jmp error_type
@same:  jsr assign
        jmp newstt

; SYNTAX ERROR for TI and ST, which are read only, as on the C64.
refuse_reserved:
        lda VARNAM
        ldx VARNAM+1
        cmp #'S'
        bne @time
        cpx #'T'
        beq @reserved
        rts
@time:  cmp #'T'
        bne @free
        cpx #'I'
        beq @reserved
@free:  rts
@reserved:
        jmp error_syntax

; Stores FAC or DSC into the variable at FORPNT (types in VALTYP/INTFLG).
assign:
        bit VALTYP
        bmi assign_string
        bit INTFLG
        bmi @integer
        lda FORPNT
        sta INDEX
        lda FORPNT+1
        sta INDEX+1
        jmp store_fac
@integer:
        jsr fac_to_int16
        ldy #0
        lda FAC3
        sta (FORPNT),y
        iny
        lda FAC4
        sta (FORPNT),y
        rts

; A string from the program text is kept where it is; any other is copied.
assign_string:
        lda DSCADR+1
        cmp TXTTAB+1
        bcc @copy
        bne @above_start
        lda DSCADR
        cmp TXTTAB
        bcc @copy
@above_start:
        lda DSCADR+1
        cmp VARTAB+1
        bcc @keep
        bne @copy
        lda DSCADR
        cmp VARTAB
        bcc @keep
@copy:  lda DSCADR               ; the string just made by the expression is taken over
        cmp LAST_TEMP
        bne @new
        lda DSCADR+1
        cmp LAST_TEMP+1
        beq @owned
@new:   lda DSCLEN
        jsr alloc_string
        ldy #0
@byte:  cpy DSCLEN
        beq @copied
        lda (DSCADR),y
        sta (FRESPC),y
        iny
        bne @byte
@copied:
        lda FRESPC
        sta DSCADR
        lda FRESPC+1
        sta DSCADR+1
@owned: lda #0
        sta LAST_TEMP+1
@keep:  ldy #0
        lda DSCLEN
        sta (FORPNT),y
        iny
        lda DSCADR
        sta (FORPNT),y
        iny
        lda DSCADR+1
        sta (FORPNT),y
        rts

; --- strings in memory ---

; FRESPC = room for A bytes below FRETOP; collects the garbage first when needed.
alloc_string:
        sta TMP
        jsr @try
        bcc @done
        jsr collect_garbage
        jsr @try
        bcc @done
        jmp error_memory
@try:   sec
        lda FRETOP
        sbc TMP
        tax
        lda FRETOP+1
        sbc #0
        cmp STREND+1
        bcc @full
        bne @taken
        cpx STREND
        bcc @full
@taken: stx FRETOP
        sta FRETOP+1
        stx FRESPC
        sta FRESPC+1
        stx LAST_TEMP
        sta LAST_TEMP+1
        clc
@done:  rts
@full:  sec
        rts

LAST_TEMP = $0251                ; $0251/$0252: the string allocated last, owned by no variable,
                                ; in the C64's input buffer past the longest line
GC_LIMIT  = TEMPF2              ; strings below this address are still to be placed
GC_BEST   = TEMPF2+2            ; the highest of them
GC_NEWTOP = RESHO               ; bottom of the strings placed so far
GC_LENGTH = RESHO+2
GC_BOTTOM = RESHO+3             ; FRETOP when the collection began
GC_MODE   = FBUFPT              ; 0: find the highest, $FF: move its descriptors

; Moves every string in use to the top of memory, highest first, and raises FRETOP to
; the lowest of them. Each descriptor's string lies between GC_BOTTOM and MEMSIZ.
collect_garbage:
        lda #0
        sta LAST_TEMP+1
        lda TMP
        pha
        lda MEMSIZ
        sta GC_LIMIT
        sta GC_NEWTOP
        lda MEMSIZ+1
        sta GC_LIMIT+1
        sta GC_NEWTOP+1
        lda FRETOP
        sta GC_BOTTOM
        lda FRETOP+1
        sta GC_BOTTOM+1
@pass:  lda #0
        sta GC_BEST
        sta GC_BEST+1
        sta GC_MODE
        jsr visit_descriptors
        lda GC_BEST+1
        bne @move
        lda GC_NEWTOP           ; nothing left below the limit
        sta FRETOP
        lda GC_NEWTOP+1
        sta FRETOP+1
        pla
        sta TMP
        rts
@move:  sec
        lda GC_NEWTOP
        sbc GC_LENGTH
        sta GC_NEWTOP
        bcs @copy
        dec GC_NEWTOP+1
@copy:  lda GC_BEST
        sta INDEX
        lda GC_BEST+1
        sta INDEX+1
        lda GC_NEWTOP
        sta INDEX2
        lda GC_NEWTOP+1
        sta INDEX2+1
        ldy GC_LENGTH           ; from the end: the target lies above
@byte:  dey
        lda (INDEX),y
        sta (INDEX2),y
        cpy #0
        bne @byte
        lda #$FF
        sta GC_MODE
        jsr visit_descriptors
        lda GC_BEST
        sta GC_LIMIT
        lda GC_BEST+1
        sta GC_LIMIT+1
        jmp @pass

; Calls visit_descriptor with INDEX2 at each string descriptor: DSC, TEMPST, the string
; variables and the string array elements.
visit_descriptors:
        lda #DSCLEN
        sta INDEX2
        lda #0
        sta INDEX2+1
        jsr visit_descriptor
        lda #TEMPST
@temp:  sta INDEX2
        sec
        sbc #TEMPST
        cmp TEMPPT
        bcs @variables
        jsr visit_descriptor
        lda INDEX2
        clc
        adc #3
        jmp @temp
@variables:
        lda VARTAB
        sta INDEX2
        lda VARTAB+1
        sta INDEX2+1
@variable:
        lda INDEX2
        cmp ARYTAB
        bne @check
        lda INDEX2+1
        cmp ARYTAB+1
        beq @arrays
@check: ldy #0
        lda (INDEX2),y
        bmi @next_variable
        iny
        lda (INDEX2),y
        bpl @next_variable
        clc
        lda INDEX2
        adc #2
        sta INDEX2
        bcc @visit
        inc INDEX2+1
@visit: jsr visit_descriptor
        sec
        lda INDEX2
        sbc #2
        sta INDEX2
        bcs @next_variable
        dec INDEX2+1
@next_variable:
        clc
        lda INDEX2
        adc #7
        sta INDEX2
        bcc @variable
        inc INDEX2+1
        bne @variable
@arrays:
        lda ARYTAB
        sta STRTMP
        lda ARYTAB+1
        sta STRTMP+1
@array: lda STRTMP
        cmp STREND
        bne @array_check
        lda STRTMP+1
        cmp STREND+1
        bne @array_check
        rts
@array_check:
        ldy #0
        lda (STRTMP),y
        bmi @next_array
        iny
        lda (STRTMP),y
        bpl @next_array
        ; elements from the header's end to the array's end
        ldy #4
        lda (STRTMP),y
        asl a
        adc #5
        adc STRTMP
        sta INDEX2
        lda STRTMP+1
        adc #0
        sta INDEX2+1
        ldy #2
        clc
        lda (STRTMP),y
        adc STRTMP
        sta JMPER+1
        iny
        lda (STRTMP),y
        adc STRTMP+1
        sta JMPER+2
@element:
        lda INDEX2
        cmp JMPER+1
        bne @visit_element
        lda INDEX2+1
        cmp JMPER+2
        beq @next_array
@visit_element:
        jsr visit_descriptor
        clc
        lda INDEX2
        adc #3
        sta INDEX2
        bcc @element
        inc INDEX2+1
        bne @element
@next_array:
        ldy #2
        clc
        lda (STRTMP),y
        adc STRTMP
        tax
        iny
        lda (STRTMP),y
        adc STRTMP+1
        sta STRTMP+1
        stx STRTMP
        jmp @array

; Mode 0: notes the descriptor at INDEX2 when its string is the highest below GC_LIMIT.
; Mode $FF: points it to GC_NEWTOP when its string is GC_BEST.
visit_descriptor:
        ldy #0
        lda (INDEX2),y
        beq @done               ; empty strings need no place
        iny
        lda (INDEX2),y
        sta WORK
        iny
        lda (INDEX2),y
        sta WORK+1
        bit GC_MODE
        bmi @update
        ; GC_BOTTOM <= address < GC_LIMIT and above GC_BEST
        lda WORK+1
        cmp GC_BOTTOM+1
        bcc @done
        bne @below_limit
        lda WORK
        cmp GC_BOTTOM
        bcc @done
@below_limit:
        lda WORK+1
        cmp GC_LIMIT+1
        bcc @best
        bne @done
        lda WORK
        cmp GC_LIMIT
        bcs @done
@best:  lda WORK+1
        cmp GC_BEST+1
        bcc @done
        bne @take
        lda WORK
        cmp GC_BEST
        bcc @done
@take:  lda WORK
        sta GC_BEST
        lda WORK+1
        sta GC_BEST+1
        ldy #0
        lda (INDEX2),y
        sta GC_LENGTH
@done:  rts
@update:
        lda WORK
        cmp GC_BEST
        bne @done
        lda WORK+1
        cmp GC_BEST+1
        bne @done
        ldy #1
        lda GC_NEWTOP
        sta (INDEX2),y
        iny
        lda GC_NEWTOP+1
        sta (INDEX2),y
        rts

; --- PRINT ---

stmt_print:
        jsr print_list
        jmp newstt

; The items of PRINT from CHRGOT to the end of the statement, and the Return unless the
; last one is ; or ,.
print_list:
@item:  beq @newline
@next:  cmp #TOKEN_TAB
        beq @tab
        cmp #TOKEN_SPC
        beq @tab
        cmp #','
        beq @comma
        cmp #';'
        beq @semicolon
        jsr eval_expr
        bit VALTYP
        bmi @string
        jsr fout
        jsr print_text_fbuffr
        lda #' '
        jsr CHROUT
        jmp @after
@string:
        jsr print_string
@after: jsr CHRGOT
        jmp @item
@newline:
        lda #13
        jmp CHROUT
@comma: lda $D3                 ; to the next column of ten
@zone:  sec
        sbc #10
        bcs @zone
        eor #$FF
        clc
        adc #1
        tax
@right: lda #29
        jsr CHROUT
        dex
        bne @right
@semicolon:
        jsr CHRGET
        bne @next
        rts
@tab:   pha
        jsr CHRGET
        jsr eval_byte
        lda #')'
        jsr expect_char
        pla
        cmp #TOKEN_SPC
        beq @spaces
        txa
        sec
        sbc $D3
        bcc @none
        beq @none
        tax
@spaces:
        cpx #0
        beq @none
        lda #29
@space: jsr CHROUT
        dex
        bne @space
@none:  jsr CHRGOT
        bne @next
        rts

print_text_fbuffr:
        ldy #0
@next:  lda FBUFFR,y
        beq @done
        jsr CHROUT
        iny
        bne @next
@done:  rts

; Prints the string DSC.
print_string:
        ldy #0
@next:  cpy DSCLEN
        beq @done
        lda (DSCADR),y
        jsr CHROUT
        iny
        bne @next
@done:  rts

; --- POKE, SYS, WAIT ---

stmt_poke:
        jsr eval_word
        lda LINNUM
        pha
        lda LINNUM+1
        pha
        jsr expect_comma
        jsr eval_byte
        pla
        sta INDEX+1
        pla
        sta INDEX
        txa
        ldy #0
        sta (INDEX),y
        jmp newstt

; SYS address: calls it with A, X, Y and the status from $030C-$030F, which keep what it
; returns.
stmt_sys:
        jsr eval_word
        lda LINNUM
        sta JMPER+1
        lda LINNUM+1
        sta JMPER+2
        lda #>(@back-1)
        pha
        lda #<(@back-1)
        pha
        lda $030F
        pha
        lda $030C
        ldx $030D
        ldy $030E
        plp
        jmp (JMPER+1)
@back:  php
        sta $030C
        stx $030D
        sty $030E
        pla
        sta $030F
        cld
        jmp newstt

; WAIT address, mask [, flip]: waits until (PEEK(address) EOR flip) AND mask is not 0.
stmt_wait:
        jsr eval_word
        lda LINNUM
        pha
        lda LINNUM+1
        pha
        jsr expect_comma
        jsr eval_byte
        stx CMPMASK
        ldx #0
        jsr CHRGOT
        beq @flip
        jsr expect_comma
        jsr eval_byte
@flip:  stx COUNT
        pla
        sta INDEX+1
        pla
        sta INDEX
        ldy #0
@wait:  jsr check_stop_key
        lda (INDEX),y
        eor COUNT
        and a:CMPMASK
        beq @wait
        jmp newstt

; --- functions ---

; Functions $B4-$C7 take one argument in parentheses; LEFT$, RIGHT$ and MID$ more.
eval_function:
        cmp #TOKEN_LEFT
        bcc @single
        jmp string_slice
@single:
        sec
        sbc #TOKEN_SGN
        asl a
        tax
        lda function_entries,x
        pha
        lda function_entries+1,x
        pha
        jsr CHRGET
        lda #'('
        jsr expect_char
        jsr eval_expr
        jsr expect_close
        pla
        sta JMPER+2
        pla
        sta JMPER+1
        jmp (JMPER+1)

fn_sgn: jsr require_number
        jsr fac_sign
        tay
        bpl @positive
        lda #$FF
        jmp int_to_fac
@positive:
        jmp byte_to_fac

fn_int: jsr require_number
        jmp fac_int

fn_abs: jsr require_number
        jmp fac_abs

; USR(x): JMP to the address in $0311/$0312 with x in FAC; its result is in FAC.
fn_usr: jsr require_number
        jmp (USRPOK+1)

fn_fre: jsr collect_garbage
        lda #0
        sta VALTYP
        sec
        lda FRETOP
        sbc STREND
        tay
        lda FRETOP+1
        sbc STREND+1
        jmp int_to_fac

fn_pos: lda #0
        sta VALTYP
        ldy $D3
        jmp byte_to_fac

fn_peek:
        jsr require_number
        jsr fac_to_word
        ldy #0
        lda (LINNUM),y
        tay
        jmp byte_to_fac

fn_len: jsr require_string
        ldy DSCLEN
give_byte:
        lda #0
        sta VALTYP
        jmp byte_to_fac

fn_asc: jsr require_string
        lda DSCLEN
        bne @first
        jmp error_quantity
@first: ldy #0
        lda (DSCADR),y
        tay
        jmp give_byte

fn_chr: jsr require_number
        jsr fac_to_word
        lda LINNUM+1
        beq @byte
        jmp error_quantity
@byte:  lda #0
        sta DSCLEN
        lda #1
        jsr alloc_string
        lda LINNUM
        ldy #0
        sta (FRESPC),y
        lda #1
        jmp give_new_string

fn_str: jsr require_number
        jsr fout
        ldy #0
@length:
        lda FBUFFR,y
        beq @counted
        iny
        bne @length
@counted:
        sty COUNT
        lda #0
        sta DSCLEN
        tya
        jsr alloc_string
        ldy #0
@copy:  cpy COUNT
        beq @copied
        lda FBUFFR,y
        sta (FRESPC),y
        iny
        bne @copy
@copied:
        lda COUNT
        jmp give_new_string

; VAL(s): the number at the start of s, 0 when there is none.
fn_val: jsr require_string
        lda DSCLEN
        bne @text
        jsr fac_zero
        jmp @number
@text:  lda TXTPTR
        pha
        lda TXTPTR+1
        pha
        clc                     ; a 0 after the string ends the number
        lda DSCADR
        adc DSCLEN
        sta INDEX2
        lda DSCADR+1
        adc #0
        sta INDEX2+1
        ldy #0
        lda (INDEX2),y
        pha
        tya
        sta (INDEX2),y
        sec
        lda DSCADR
        sbc #1
        sta TXTPTR
        lda DSCADR+1
        sbc #0
        sta TXTPTR+1
        jsr CHRGET
        jsr fin
        pla
        ldy #0
        sta (INDEX2),y
        pla
        sta TXTPTR+1
        pla
        sta TXTPTR
@number:
        lda #0
        sta VALTYP
        rts

; LEFT$(s, n), RIGHT$(s, n), MID$(s, start [, n])
string_slice:
        pha
        jsr CHRGET
        lda #'('
        jsr expect_char
        jsr eval_string
        jsr push_temp
        jsr expect_comma
        jsr eval_byte
        stx COUNT               ; n, or MID$'s start
        lda #$FF
        sta FNPTR               ; MID$'s length
        pla
        pha
        cmp #TOKEN_MID
        bne @close
        lda COUNT
        bne @start_ok
        jmp error_quantity
@start_ok:
        jsr CHRGOT
        cmp #','
        bne @close
        lda COUNT
        pha
        jsr CHRGET
        jsr eval_byte
        stx FNPTR
        pla
        sta COUNT
@close: jsr expect_close
        jsr pop_temp_to_dsc
        pla
        ; FNPTR+1 = first character, TMP = length of the part
        cmp #TOKEN_LEFT
        bne @not_left
        lda #0
        sta FNPTR+1
        lda COUNT
        jmp @clip
@not_left:
        cmp #TOKEN_MID
        beq @mid
        ; RIGHT$: the last n characters
        lda COUNT
        cmp DSCLEN
        bcc @right_part
        lda DSCLEN
@right_part:
        sta COUNT
        lda DSCLEN
        sec
        sbc COUNT
        sta FNPTR+1
        lda COUNT
        jmp @clip
@mid:   ldx COUNT
        dex
        stx FNPTR+1
        cpx DSCLEN
        bcc @inside
        lda #0
        jmp @make
@inside:
        lda DSCLEN
        sec
        sbc FNPTR+1
        cmp FNPTR
        bcc @make
        lda FNPTR
        jmp @make
@clip:  cmp DSCLEN
        bcc @make
        lda DSCLEN
@make:  sta COUNT
        ; the source stays known to the collector while the part is allocated
        lda COUNT
        jsr alloc_string
        clc
        lda DSCADR
        adc FNPTR+1
        sta INDEX
        lda DSCADR+1
        adc #0
        sta INDEX+1
        ldy #0
@copy:  cpy COUNT
        beq @copied
        lda (INDEX),y
        sta (FRESPC),y
        iny
        bne @copy
@copied:
        lda COUNT
        jmp give_new_string

; --- DEF FN and FN ---

; DEF FNname(var) = expression: the function variable keeps where the expression starts
; and where its parameter lives.
stmt_def:
        jsr direct_check
        cmp #TOKEN_FN
        beq @fn
        jmp error_syntax
@fn:    jsr CHRGET
        jsr fn_name
        lda #'('
        jsr expect_char
        lda #$80
        sta SUBFLG
        jsr CHRGOT
        jsr get_var
        lda #0
        sta SUBFLG
        bit VALTYP
        bpl @number
        jmp error_type
@number:
        jsr expect_close
        lda #TOKEN_EQUAL
        jsr expect_char_keep
        ; the function variable: text position, parameter
        ldy #0
        lda TXTPTR
        sta (FNPTR),y
        iny
        lda TXTPTR+1
        sta (FNPTR),y
        iny
        lda VARPNT
        sta (FNPTR),y
        iny
        lda VARPNT+1
        sta (FNPTR),y
        jsr skip_statement
        jmp newstt

; Checks for A at CHRGOT without reading past it.
expect_char_keep:
        ldy #0
        cmp (TXTPTR),y
        beq @ok
        jmp error_syntax
@ok:    rts

; FNPTR = the value of the function variable named at CHRGOT (created when missing).
fn_name:
        lda #$80
        sta SUBFLG
        jsr CHRGOT
        jsr get_var_name_only
        lda #0
        sta SUBFLG
        lda VARPNT
        sta FNPTR
        lda VARPNT+1
        sta FNPTR+1
        rts

get_var_name_only:
        jsr get_var_raw
        lda VARNAM
        ora #$80
        sta VARNAM
        lda VARNAM+1
        and #$7F
        sta VARNAM+1
        jmp find_simple

; The name at CHRGOT into VARNAM, without the type suffix or lookup.
get_var_raw:
        jsr is_letter
        bcs @letter
        jmp error_syntax
@letter:
        sta VARNAM
        lda #0
        sta VARNAM+1
        jsr CHRGET
        bcc @second
        jsr is_letter
        bcc @done
@second:
        sta VARNAM+1
@more:  jsr CHRGET
        bcc @more
        jsr is_letter
        bcs @more
@done:  rts

; FN name(x): evaluates the definition with its parameter set to x.
eval_fn:
        jsr CHRGET
        jsr fn_name
        lda FNPTR
        pha
        lda FNPTR+1
        pha
        lda #'('
        jsr expect_char
        jsr eval_numeric
        jsr expect_close
        pla
        sta FNPTR+1
        pla
        sta FNPTR
        ldy #1
        lda (FNPTR),y
        bne @defined
        ldx #ERROR_UNDEFD_FUNCTION
        jmp error
@defined:
        ; keep the parameter's value and the text position, set the parameter
        ldy #3
        lda (FNPTR),y
        sta INDEX+1
        sta VARPNT+1
        dey
        lda (FNPTR),y
        sta INDEX
        sta VARPNT
        ldy #4
@save:  lda (INDEX),y
        pha
        dey
        bpl @save
        lda VARPNT+1
        pha
        lda VARPNT
        pha
        lda TXTPTR+1
        pha
        lda TXTPTR
        pha
        jsr store_fac
        ldy #0
        lda (FNPTR),y
        sta TXTPTR
        iny
        lda (FNPTR),y
        sta TXTPTR+1
        jsr CHRGET              ; past the '='
        jsr eval_numeric
        pla
        sta TXTPTR
        pla
        sta TXTPTR+1
        pla
        sta INDEX
        pla
        sta INDEX+1
        ldy #0
@restore:
        pla
        sta (INDEX),y
        iny
        cpy #5
        bne @restore
        jmp CHRGOT

        .segment "BASIC_DATA"
relation_bits:   .byte 1, 2, 4          ; > = <
comparison_bits: .byte 4, 2, 1          ; left below, equal, above
precedences:     .byte $79, $79, $7B, $7B, $7F, $50, $46
operator_low:    .lobytes fadd, fsub, fmul, fdiv, fpow, op_and, op_or, op_compare
operator_high:   .hibytes fadd, fsub, fmul, fdiv, fpow, op_and, op_or, op_compare
pi_value:        .byte $82, $49, $0F, $DA, $A2
