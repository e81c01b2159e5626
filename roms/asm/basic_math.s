; Tamo Emu BASIC: powers and the functions of floating point.
        .setcpu "6502"
        .include "basic_zp.inc"

        .export fpow
        .import load_fac, load_arg, store_fac, fmul, fdiv, byte_to_fac, fac_to_int32
        .import arg_to_fac, fac_to_arg, error_quantity, transcendental_power

POW_BASE = $0334                ; $0334-$0338: the base, squared step by step
POW_EXPONENT = $0339            ; $0339-$033D: the exponent as given

        .segment "BASIC_FLOAT_CODE"

; FAC = ARG ^ FAC. Whole exponents below 32768 in size multiply by squaring, exactly where
; the products fit; others go through EXP and LOG.
fpow:
        lda #<POW_EXPONENT
        sta INDEX
        lda #>POW_EXPONENT
        sta INDEX+1
        jsr store_fac
        lda FACEXP
        bne @not_zero
        ldy #1                  ; x^0 = 1
        jmp byte_to_fac
@not_zero:
        cmp #144
        bcs @general
        lda FACSGN
        sta EXPSGN
        jsr fac_to_int32
        bcs @general_reload
        lda FAC3
        sta LINNUM+1
        lda FAC4
        sta LINNUM
        jsr arg_to_fac
        lda #<POW_BASE
        sta INDEX
        lda #>POW_BASE
        sta INDEX+1
        jsr store_fac
        ldy #1
        jsr byte_to_fac
        jsr store_result
@bit:   lsr LINNUM+1
        ror LINNUM
        bcc @square
        jsr load_base_arg
        jsr load_result
        jsr fmul
        jsr store_result
@square:
        lda LINNUM
        ora LINNUM+1
        beq @done
        jsr load_base_arg
        jsr arg_to_fac
        jsr fmul
        lda #<POW_BASE
        sta INDEX
        lda #>POW_BASE
        sta INDEX+1
        jsr store_fac
        jmp @bit
@done:  jsr load_result
        lda EXPSGN
        bpl @positive
        jsr fac_to_arg          ; 1 / result
        ldy #1
        jsr byte_to_fac
        jsr swap_for_divide
        jmp fdiv
@positive:
        rts
@general_reload:
        lda #<POW_EXPONENT
        sta INDEX
        lda #>POW_EXPONENT
        sta INDEX+1
        jsr load_fac
@general:
        jmp transcendental_power

; ARG = 1 and FAC = the result for fdiv's ARG / FAC: swaps what fac_to_arg left.
swap_for_divide:
        ldx #6
@swap:  lda FACEXP-1,x
        ldy ARGEXP-1,x
        sta ARGEXP-1,x
        sty FACEXP-1,x
        dex
        bne @swap
        rts

load_base_arg:
        lda #<POW_BASE
        sta INDEX
        lda #>POW_BASE
        sta INDEX+1
        jmp load_arg

store_result:
        lda #<TEMPF1
        sta INDEX
        lda #>TEMPF1
        sta INDEX+1
        jmp store_fac

load_result:
        lda #<TEMPF1
        sta INDEX
        lda #>TEMPF1
        sta INDEX+1
        jmp load_fac
