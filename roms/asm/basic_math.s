; Tamo Emu BASIC: powers and the functions of floating point.
        .setcpu "6502"
        .include "basic_zp.inc"

        .export fpow, transcendental_power
        .import load_fac, load_arg, store_fac, fmul, fdiv, byte_to_fac, fac_to_int32
        .import arg_to_fac, fac_to_arg, error_quantity

; Work cells at the bottom of the stack page, which the C64's ROMs keep for their own work
; too (BASIC's stack check keeps the stack above them).
POW_BASE = $012E                ; $012E-$0132: the base, squared step by step
POW_EXPONENT = $0133            ; $0133-$0137: the exponent as given

        .segment "BASIC_MATH_CODE"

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

        .export fn_sqr, fn_log, fn_exp, fn_sin, fn_cos, fn_tan, fn_atn, fn_rnd
        .export time_string, set_time_string
        .import fadd, fsub, fac_negate, fac_int, fac_to_int16, int_to_fac, normalize
        .import compare_constant, load_arg_ay, load_fac_ay, require_number, fac_zero
        .import error_overflow, fac_sign, alloc_string, give_new_string, fac_abs

RDTIM  = $FFDE
SETTIM = $FFDB

MATH_X  = $0110                 ; $0110-$012D: work cells of the functions
MATH_Z  = $0115
MATH_T  = $011A
MATH_T2 = $011F
MATH_T3 = $0124
MATH_E  = $0129

.macro store_to cell
        lda #<cell
        sta INDEX
        lda #>cell
        sta INDEX+1
        jsr store_fac
.endmacro
.macro fac_from cell
        lda #<cell
        ldy #>cell
        jsr load_fac_ay
.endmacro
.macro arg_from cell
        lda #<cell
        ldy #>cell
        jsr load_arg_ay
.endmacro

; FAC = P(FAC), the COUNT coefficients at (STRTMP) from the highest power down.
poly:
        store_to MATH_Z
        lda STRTMP
        ldy STRTMP+1
        jsr load_fac_ay
@term:  dec COUNT
        beq @done
        arg_from MATH_Z
        jsr fmul
        clc
        lda STRTMP
        adc #5
        sta STRTMP
        bcc @add
        inc STRTMP+1
@add:   lda STRTMP
        ldy STRTMP+1
        jsr load_arg_ay
        jsr fadd
        jmp @term
@done:  rts

; FAC = x * P(x * x) for x = FAC.
poly_odd:
        store_to MATH_X
        jsr fac_to_arg
        jsr fmul
        jsr poly
        arg_from MATH_X
        jmp fmul

.macro series table, count
        lda #<table
        sta STRTMP
        lda #>table
        sta STRTMP+1
        lda #count
        sta COUNT
.endmacro

; SQR: Newton's steps from a guess with half the exponent.
fn_sqr: jsr require_number
        lda FACEXP
        beq @done
        lda FACSGN
        bpl @positive
        jmp error_quantity
@positive:
        store_to MATH_T
        lda FACEXP
        sec
        sbc #128
        cmp #$80
        ror a
        clc
        adc #128
        sta FACEXP
        lda #6
        sta MATH_E
@step:  store_to MATH_T2
        jsr fac_to_arg_from_t   ; x / guess
        jsr fdiv
        arg_from MATH_T2
        jsr fadd
        dec FACEXP
        dec MATH_E
        bne @step
@done:  rts

fac_to_arg_from_t:
        arg_from MATH_T
        rts

; LOG: x = m * 2^e with m near 1; ln m from its series in t = (m-1)/(m+1).
fn_log: jsr require_number
        lda FACSGN
        bmi @bad
        lda FACEXP
        bne @positive
@bad:   jmp error_quantity
@positive:
        sec
        sbc #128
        sta MATH_E
        lda #128
        sta FACEXP
        lda FAC1
        cmp #$B5
        bcs @near_one
        inc FACEXP              ; m below 0.707: m * 2, e - 1
        dec MATH_E
@near_one:
        store_to MATH_X
        arg_from one
        jsr fadd
        store_to MATH_T         ; m + 1
        fac_from MATH_X
        arg_from one
        jsr fsub
        jsr fac_negate          ; m - 1
        jsr fac_to_arg
        fac_from MATH_T
        jsr fdiv
        series log_series, 7
        jsr poly_odd
        lda FACEXP
        beq @scaled
        inc FACEXP              ; * 2
@scaled:
        store_to MATH_T
        ldy MATH_E
        lda #0
        cpy #$80
        bcc @exponent
        lda #$FF
@exponent:
        jsr int_to_fac
        arg_from ln_two
        jsr fmul
        arg_from MATH_T
        jmp fadd

; EXP: 2^(x / ln 2) as 2^n * 2^f with n whole and f in [0, 1).
fn_exp: jsr require_number
        arg_from inverse_ln_two
        jsr fmul
        lda FACEXP
        cmp #136
        bcc @in_range
        lda FACSGN
        bmi @zero
        jmp error_overflow
@zero:  jmp fac_zero
@in_range:
        store_to MATH_X
        jsr fac_int
        store_to MATH_T
        jsr fac_to_int16
        lda FAC4
        sta MATH_E
        fac_from MATH_T
        arg_from MATH_X
        jsr fsub                ; y - n
        series exp_series, 13
        jsr poly
        lda MATH_E
        bmi @down
        clc
        adc FACEXP
        bcc @set
        jmp error_overflow
@down:  clc
        adc FACEXP
        bcc @zero
        beq @zero
@set:   sta FACEXP
        rts

; SIN: the turns x / 2pi reduced to a quarter turn either side of 0.
fn_sin: jsr require_number
sine:   arg_from inverse_two_pi
        jsr fmul
        store_to MATH_T
        jsr fac_int
        arg_from MATH_T
        jsr fsub                ; the fraction of a turn, 0 to 1
        lda #<three_quarters
        ldy #>three_quarters
        jsr compare_constant
        bmi @not_last
        arg_from one
        jsr fsub
        jsr fac_negate          ; f - 1
        jmp @reduced
@not_last:
        lda #<one_quarter
        ldy #>one_quarter
        jsr compare_constant
        bmi @reduced
        beq @reduced
        arg_from one_half
        jsr fsub                ; 0.5 - f
@reduced:
        series sin_series, 9
        jmp poly_odd

fn_cos: jsr require_number
        arg_from half_pi
        jsr fadd
        jmp sine

fn_tan: jsr require_number
        store_to MATH_T2
        jsr sine
        store_to MATH_T3
        fac_from MATH_T2
        arg_from half_pi
        jsr fadd
        jsr sine
        arg_from MATH_T3
        jmp fdiv

; ATN: odd in x; above 1 it is pi/2 - ATN(1/x); above tan(pi/12) the angle is shifted by
; pi/6 first, so the series sees at most 0.27.
fn_atn: jsr require_number
        lda FACSGN
        pha
        jsr fac_abs
        lda #0
        sta MATH_E              ; bit 7: inverted, bit 6: shifted
        lda #<one
        ldy #>one
        jsr compare_constant
        bmi @small
        beq @small
        jsr fac_to_arg
        fac_from one
        jsr swap_for_divide
        jsr fdiv                ; 1 / x
        lda #$80
        sta MATH_E
@small: lda #<tan_pi_12
        ldy #>tan_pi_12
        jsr compare_constant
        bmi @series
        beq @series
        store_to MATH_T
        arg_from root_three
        jsr fmul
        arg_from one
        jsr fsub
        jsr fac_negate          ; x * sqrt 3 - 1
        store_to MATH_T2
        fac_from MATH_T
        arg_from root_three
        jsr fadd                ; x + sqrt 3
        arg_from MATH_T2
        jsr fdiv
        lda MATH_E
        ora #$40
        sta MATH_E
@series:
        series atn_series, 10
        jsr poly_odd
        bit MATH_E
        bvc @not_shifted
        arg_from sixth_pi
        jsr fadd
@not_shifted:
        bit MATH_E
        bpl @signed
        arg_from half_pi
        jsr fsub
@signed:
        pla
        sta FACSGN
        lda FACEXP
        bne @done
        sta FACSGN
@done:  rts

; RND(x): x > 0 the next number, x < 0 starts the sequence from x, x = 0 from the clock.
; A 32-bit shift register with the taps of x^32 + x^31 + x^29 + x + 1, 32 steps a number.
fn_rnd: jsr require_number
        jsr fac_sign
        beq @clock
        bpl @next
        lda FAC1
        sta RNDX+1
        lda FAC2
        sta RNDX+2
        lda FAC3
        eor FACEXP
        sta RNDX+3
        lda FAC4
        sta RNDX+4
        jmp @next
@clock: lda $DC04
        eor RNDX+4
        sta RNDX+4
        lda $DC05
        eor RNDX+3
        sta RNDX+3
        lda TIME+2
        eor RNDX+2
        sta RNDX+2
@next:  lda RNDX+1
        ora RNDX+2
        ora RNDX+3
        ora RNDX+4
        bne @seeded
        lda #$5A
        sta RNDX+4
@seeded:
        ldx #32
@step:  lsr RNDX+1
        ror RNDX+2
        ror RNDX+3
        ror RNDX+4
        bcc @no_tap
        lda RNDX+1
        eor #$D0
        sta RNDX+1
        lda RNDX+4
        eor #$01
        sta RNDX+4
@no_tap:
        dex
        bne @step
        lda RNDX+1
        sta FAC1
        lda RNDX+2
        sta FAC2
        lda RNDX+3
        sta FAC3
        lda RNDX+4
        sta FAC4
        lda #0
        sta FACSGN
        sta FACOV
        lda #128
        sta FACEXP
        jmp normalize

; x ^ y for y not whole: EXP(y * LOG(x)); 0 ^ y is 0.
transcendental_power:
        lda ARGSGN
        bpl @base
        jmp error_quantity
@base:  lda ARGEXP
        bne @positive
        jmp fac_zero
@positive:
        store_to MATH_T3
        jsr arg_to_fac
        jsr fn_log
        arg_from MATH_T3
        jsr fmul
        jmp fn_exp

; TI$: the clock as HHMMSS.
time_string:
        jsr RDTIM
        sty WORK
        stx WORK+1
        sta WORK+2
        jsr divide_by_60        ; seconds
        jsr divide_by_60
        pha                     ; seconds of the minute
        jsr divide_by_60
        pha                     ; minutes of the hour
        lda #0
        sta DSCLEN
        lda #6
        jsr alloc_string
        lda WORK+2              ; hours
        ldy #0
        jsr two_digits
        pla
        jsr two_digits
        pla
        jsr two_digits
        lda #6
        jmp give_new_string

; Writes A (0-99) as two digits at (FRESPC),Y and on.
two_digits:
        ldx #'0'
@tens:  cmp #10
        bcc @ones
        sbc #10
        inx
        bne @tens
@ones:  pha
        txa
        sta (FRESPC),y
        iny
        pla
        clc
        adc #'0'
        sta (FRESPC),y
        iny
        rts

; WORK-WORK+2 (high first) divided by 60; the remainder in A.
divide_by_60:
        ldx #24
        lda #0
@bit:   asl WORK+2
        rol WORK+1
        rol WORK
        rol a
        cmp #60
        bcc @next
        sbc #60
        inc WORK+2
@next:  dex
        bne @bit
        rts

; TI$ = "HHMMSS": sets the clock; ILLEGAL QUANTITY unless six digits make a time of day.
set_time_string:
        lda DSCLEN
        cmp #6
        bne bad_time
        jsr fac_zero
        ldy #0
@pair:  sty MATH_E
        lda (DSCADR),y
        jsr digit_value
        sta TMP
        asl a
        asl a
        adc TMP
        asl a
        sta TMP
        iny
        lda (DSCADR),y
        jsr digit_value
        clc
        adc TMP
        ldx MATH_E
        cmp time_limits,x
        bcs bad_time
        pha
        arg_from sixty
        jsr fmul
        store_to MATH_T
        pla
        tay
        jsr byte_to_fac
        arg_from MATH_T
        jsr fadd
        ldy MATH_E
        iny
        iny
        cpy #6
        bne @pair
        arg_from sixty
        jsr fmul
        jsr fac_to_int32
        lda FAC4
        ldx FAC3
        ldy FAC2
        jmp SETTIM

digit_value:
        sec
        sbc #'0'
        cmp #10
        bcs bad_time
        rts
bad_time:
        jmp error_quantity

        .segment "BASIC_MATH_DATA"
time_limits:    .byte 24, 0, 60, 0, 60
sixty:          .byte $86, $70, $00, $00, $00
one:            .byte $81, $00, $00, $00, $00
one_half:       .byte $80, $00, $00, $00, $00
one_quarter:    .byte $7F, $00, $00, $00, $00
three_quarters: .byte $80, $40, $00, $00, $00
ln_two:         .byte $80, $31, $72, $17, $F8
inverse_ln_two: .byte $81, $38, $AA, $3B, $29
inverse_two_pi: .byte $7E, $22, $F9, $83, $6E
half_pi:        .byte $81, $49, $0F, $DA, $A2
sixth_pi:       .byte $80, $06, $0A, $91, $C1
root_three:     .byte $81, $5D, $B3, $D7, $43
tan_pi_12:      .byte $7F, $09, $30, $A2, $F5
log_series:
        .byte $7D, $1D, $89, $D8, $9E   ; 1/13
        .byte $7D, $3A, $2E, $8B, $A3   ; 1/11
        .byte $7D, $63, $8E, $38, $E4   ; 1/9
        .byte $7E, $12, $49, $24, $92   ; 1/7
        .byte $7E, $4C, $CC, $CC, $CD   ; 1/5
        .byte $7F, $2A, $AA, $AA, $AB   ; 1/3
        .byte $81, $00, $00, $00, $00   ; 1
exp_series:                             ; (ln 2)^k / k!, k = 12 down to 0
        .byte $5D, $61, $DE, $B2, $88
        .byte $61, $74, $65, $63, $9B
        .byte $65, $72, $67, $A8, $AC
        .byte $69, $5A, $92, $9E, $9D
        .byte $6D, $31, $60, $11, $1D
        .byte $70, $7F, $E5, $FE, $2C
        .byte $74, $21, $84, $89, $7C
        .byte $77, $2E, $C3, $FF, $3C
        .byte $7A, $1D, $95, $5B, $7E
        .byte $7C, $63, $58, $46, $B8
        .byte $7E, $75, $FD, $EF, $FC
        .byte $80, $31, $72, $17, $F8
        .byte $81, $00, $00, $00, $00
sin_series:                             ; (-1)^k (2pi)^(2k+1) / (2k+1)!, k = 8 down to 0
        .byte $7D, $55, $76, $19, $58
        .byte $80, $B7, $D6, $DC, $F9
        .byte $82, $74, $7A, $1A, $68
        .byte $84, $F1, $83, $A7, $EF
        .byte $86, $28, $3C, $1A, $44
        .byte $87, $99, $69, $66, $73
        .byte $87, $23, $35, $E3, $3C
        .byte $86, $A5, $5D, $E7, $31
        .byte $83, $49, $0F, $DA, $A2
atn_series:                             ; (-1)^k / (2k+1), k = 9 down to 0
        .byte $7C, $D7, $94, $35, $E5
        .byte $7C, $70, $F0, $F0, $F1
        .byte $7D, $88, $88, $88, $89
        .byte $7D, $1D, $89, $D8, $9E
        .byte $7D, $BA, $2E, $8B, $A3
        .byte $7D, $63, $8E, $38, $E4
        .byte $7E, $92, $49, $24, $92
        .byte $7E, $4C, $CC, $CC, $CD
        .byte $7F, $AA, $AA, $AA, $AB
        .byte $81, $00, $00, $00, $00
