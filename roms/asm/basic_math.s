; Tamo Emu BASIC: powers and the functions of floating point.
        .setcpu "6502"
        .include "basic_zp.inc"

        .export fpow, transcendental_power
        .import load_fac, load_arg, store_fac, fmul, fdiv, byte_to_fac, fac_to_int32
        .import arg_to_fac, fac_to_arg, error_quantity

; Work cells at the bottom of the stack page, which the C64's ROMs keep for their own work
; too (BASIC's stack check keeps the stack above them).
POW_BASE = $011E                ; $011E-$0122: the base, squared step by step
POW_EXPONENT = $0123            ; $0123-$0127: the exponent as given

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
        lda EXPSGN
        bpl @base_set
        jsr fac_to_arg          ; a negative exponent powers 1 / base, so a result that
        ldy #1                  ; is small does not pass through its overflowing inverse
        jsr byte_to_fac
        jsr swap_for_divide
        jsr fdiv
@base_set:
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
@done:  jmp load_result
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

; $0100-$011D: work cells of the functions, at the stack page's bottom (over the number
; text, never in use while a function runs), below anything the deepest expression pushes
MATH_X  = $0100
MATH_Z  = $0105
MATH_T  = $010A
MATH_T2 = $010F
MATH_T3 = $0114
MATH_E  = $0119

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

; LOG as the C64 works it out: x = m * 2^e with m in [0.5, 1); log2 m from the published
; odd series in z = 1 - sqrt 2 / (m + sqrt 0.5), less one half; plus e, times ln 2.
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
        arg_from root_half
        jsr fadd                ; m + sqrt 0.5
        jsr fac_to_arg
        fac_from root_two
        jsr swap_for_divide
        jsr fdiv                ; sqrt 2 / (m + sqrt 0.5)
        arg_from one
        jsr fsub                ; 1 - that
        series log_series, 4
        jsr poly_odd
        arg_from minus_half
        jsr fadd
        store_to MATH_T
        ldy MATH_E
        lda #0
        cpy #$80
        bcc @exponent
        lda #$FF
@exponent:
        jsr int_to_fac
        arg_from MATH_T
        jsr fadd
        arg_from ln_two
        jmp fmul

; EXP: 2^(x / ln 2) as 2^n * 2^f with n whole and f in [0, 1), 2^f from the C64's
; published series.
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
        ldx #5                  ; y whole, with its rounding byte: f keeps every bit
@keep:  lda FACEXP,x
        pha
        dex
        bpl @keep
        lda FACOV
        pha
        jsr fac_int
        store_to MATH_T
        jsr fac_to_int16
        lda FAC4
        sta MATH_E
        arg_from MATH_T
        lda ARGSGN
        eor #$FF
        sta ARGSGN
        pla
        sta FACOV
        ldx #0
@back:  pla
        sta FACEXP,x
        inx
        cpx #6
        bne @back
        jsr fadd                ; f = y - n
        series exp_series, 8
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

; SIN as the C64 reduces it: the turns t = x / 2pi, their fraction, folded into a quarter
; turn either side of 0 (t, 0.5 - t or t - 1); then the published odd series in it.
fn_sin: jsr require_number
sine:   jsr fac_to_arg
        fac_from two_pi
        jsr fdiv                ; x / 2pi
        store_to MATH_T
        jsr fac_int
        arg_from MATH_T
        jsr fsub                ; the fraction of a turn, 0 to 1
        arg_from one_quarter
        jsr fsub                ; u = 0.25 - t
        lda FACSGN
        pha
        bpl @negate
        arg_from one_half
        jsr fadd                ; 0.75 - t
        lda FACSGN
        bmi @quarter
@negate:
        jsr fac_negate
@quarter:
        arg_from one_quarter
        jsr fadd
        pla
        bpl @reduced
        jsr fac_negate
@reduced:
        series sin_series, 6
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

; ATN as the C64 works it out: odd in x; from 1 up it is pi/2 - ATN(1/x); the published
; odd series of twelve terms.
fn_atn: jsr require_number
        lda FACSGN
        pha
        jsr fac_abs
        lda FACEXP
        pha
        cmp #$81
        bcc @series
        jsr fac_to_arg
        fac_from one
        jsr swap_for_divide
        jsr fdiv                ; 1 / x
@series:
        series atn_series, 12
        jsr poly_odd
        pla
        cmp #$81
        bcc @signed
        arg_from half_pi
        jsr fsub                ; pi/2 - the series
@signed:
        pla
        sta FACSGN
        lda FACEXP
        bne @done
        sta FACSGN
@done:  rts

; RND(x) as the C64's: x > 0 the seed times 11879546 plus 3.927677739E-8, x < 0 x itself,
; x = 0 the CIA timers; then the mantissa's outer and inner bytes change places, the old
; exponent becomes the rounding byte and the number is scaled into 0 to 1: the new seed.
fn_rnd: jsr require_number
        jsr fac_sign
        bmi @scramble
        bne @next
        lda $DC04               ; x = 0: the timers
        sta FAC1
        lda $DC06
        sta FAC2
        lda $DC05
        sta FAC3
        lda $DC07
        sta FAC4
        jmp @scramble
@next:  fac_from RNDX
        arg_from rnd_multiplier
        jsr fmul
        arg_from rnd_addend
        jsr fadd
@scramble:
        ldx FAC4
        lda FAC1
        sta FAC4
        stx FAC1
        ldx FAC3
        lda FAC2
        sta FAC3
        stx FAC2
        lda #0
        sta FACSGN
        lda FACEXP
        sta FACOV
        lda #$80
        sta FACEXP
        jsr normalize
        store_to RNDX
        rts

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
rnd_multiplier: .byte $98, $35, $44, $7A, $00   ; 11879546
rnd_addend:     .byte $68, $28, $B1, $46, $00   ; 3.927677739E-8
sixty:          .byte $86, $70, $00, $00, $00
one:            .byte $81, $00, $00, $00, $00
one_half:       .byte $80, $00, $00, $00, $00
one_quarter:    .byte $7F, $00, $00, $00, $00
minus_half:     .byte $80, $80, $00, $00, $00
ln_two:         .byte $80, $31, $72, $17, $F8
inverse_ln_two: .byte $81, $38, $AA, $3B, $29
two_pi:         .byte $83, $49, $0F, $DA, $A2
half_pi:        .byte $81, $49, $0F, $DA, $A2
root_half:      .byte $80, $35, $04, $F3, $34
root_two:       .byte $81, $35, $04, $F3, $34
; The C64's published series, highest power first.
log_series:                             ; log2 of (1+z)/(1-z), odd
        .byte $7F, $5E, $56, $CB, $79   ; .434255942
        .byte $80, $13, $9B, $0B, $64   ; .576584541
        .byte $80, $76, $38, $93, $16   ; .961800759
        .byte $82, $38, $AA, $3B, $20   ; 2.88539007
exp_series:                             ; 2^f
        .byte $71, $34, $58, $3E, $56   ; 2.14987637E-5
        .byte $74, $16, $7E, $B3, $1B   ; 1.4352314E-4
        .byte $77, $2F, $EE, $E3, $85   ; 1.34226348E-3
        .byte $7A, $1D, $84, $1C, $2A   ; 9.61401701E-3
        .byte $7C, $63, $59, $58, $0A   ; .0555051269
        .byte $7E, $75, $FD, $E7, $C6   ; .240226385
        .byte $80, $31, $72, $18, $10   ; .693147186
        .byte $81, $00, $00, $00, $00   ; 1
sin_series:                             ; sin(2pi t), odd
        .byte $84, $E6, $1A, $2D, $1B   ; -14.3813907
        .byte $86, $28, $07, $FB, $F8   ; 42.0077971
        .byte $87, $99, $68, $89, $01   ; -76.7041703
        .byte $87, $23, $35, $DF, $E1   ; 81.6052237
        .byte $86, $A5, $5D, $E7, $28   ; -41.3417021
        .byte $83, $49, $0F, $DA, $A2   ; 6.28318531
atn_series:                             ; atan, odd
        .byte $76, $B3, $83, $BD, $D3   ; -6.84793912E-4
        .byte $79, $1E, $F4, $A6, $F5   ; 4.85094216E-3
        .byte $7B, $83, $FC, $B0, $10   ; -.0161117018
        .byte $7C, $0C, $1F, $67, $CA   ; .034209638
        .byte $7C, $DE, $53, $CB, $C1   ; -.0542791328
        .byte $7D, $14, $64, $70, $4C   ; .0724571965
        .byte $7D, $B7, $EA, $51, $7A   ; -.0898023954
        .byte $7D, $63, $30, $88, $7E   ; .110932413
        .byte $7E, $92, $44, $99, $3A   ; -.142839808
        .byte $7E, $4C, $CC, $91, $C7   ; .19999912
        .byte $7F, $AA, $AA, $AA, $13   ; -.333333316
        .byte $81, $00, $00, $00, $00   ; 1
