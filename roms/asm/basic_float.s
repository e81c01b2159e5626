; Tamo Emu BASIC: floating point. A number is an exponent byte (0 for zero, else the power
; of two plus 128) and a 32-bit mantissa with its top bit set; in memory the top bit holds
; the sign (5 bytes, as the C64 keeps its variables). FAC and ARG carry a sign byte apart and
; FAC a fifth mantissa byte (FACOV) for rounding.
        .setcpu "6502"
        .include "basic_zp.inc"

        .export fac_zero, load_fac, load_arg, store_fac, fac_to_arg, arg_to_fac
        .export round_fac, normalize, fadd, fsub, fmul, fdiv, fac_negate
        .export int_to_fac, byte_to_fac, word_to_fac, fac_to_int32, fac_to_int16
        .export fac_to_word, fac_int, fac_sign, fac_compare_arg, fac_abs
        .export fin, fout, swap_fac_arg, compare_constant, uint32_to_fac
DECEXP = $5E                    ; decimal exponent of fin and fout

        .export load_fac_ay, load_arg_ay, store_fac_xy
        .import error_overflow, error_division, error_quantity

        .segment "BASIC_FLOAT_CODE"

fac_zero:
        lda #0
        sta FACEXP
        sta FACSGN
        sta FACOV
        rts

; FAC = the packed number at INDEX.
load_fac:
        ldy #4
        lda (INDEX),y
        sta FAC4
        dey
        lda (INDEX),y
        sta FAC3
        dey
        lda (INDEX),y
        sta FAC2
        dey
        lda (INDEX),y
        sta FACSGN
        ora #$80
        sta FAC1
        dey
        lda (INDEX),y
        sta FACEXP
        sty FACOV
        lda FACSGN
        bmi @neg
        sty FACSGN
        rts
@neg:   lda #$FF
        sta FACSGN
        rts

; FAC = the packed number at A (low) / Y (high).
load_fac_ay:
        sta INDEX
        sty INDEX+1
        jmp load_fac

load_arg_ay:
        sta INDEX
        sty INDEX+1
; ARG = the packed number at INDEX.
load_arg:
        ldy #4
        lda (INDEX),y
        sta ARG4
        dey
        lda (INDEX),y
        sta ARG3
        dey
        lda (INDEX),y
        sta ARG2
        dey
        lda (INDEX),y
        sta ARGSGN
        ora #$80
        sta ARG1
        dey
        lda (INDEX),y
        sta ARGEXP
        lda ARGSGN
        bmi @neg
        lda #0
        sta ARGSGN
        rts
@neg:   lda #$FF
        sta ARGSGN
        rts

store_fac_xy:
        stx INDEX
        sty INDEX+1
; Rounds FAC and stores it packed at INDEX.
store_fac:
        jsr round_fac
        ldy #0
        lda FACEXP
        sta (INDEX),y
        iny
        lda FACSGN              ; $7F keeps a positive number's top bit clear
        ora #$7F
        and a:FAC1
        sta (INDEX),y
        iny
        lda FAC2
        sta (INDEX),y
        iny
        lda FAC3
        sta (INDEX),y
        iny
        lda FAC4
        sta (INDEX),y
        rts

; Rounds FAC's mantissa to 32 bits.
round_fac:
        lda FACEXP
        beq @clear
        lda FACOV
        bpl @clear
        inc FAC4
        bne @clear
        inc FAC3
        bne @clear
        inc FAC2
        bne @clear
        inc FAC1
        bne @clear
        lda #$80                ; the mantissa overflowed to 1.0
        sta FAC1
        inc FACEXP
        bne @clear
        jmp error_overflow
@clear: lda #0
        sta FACOV
        rts

fac_to_arg:
        jsr round_fac
        lda FACEXP
        sta ARGEXP
        lda FAC1
        sta ARG1
        lda FAC2
        sta ARG2
        lda FAC3
        sta ARG3
        lda FAC4
        sta ARG4
        lda FACSGN
        sta ARGSGN
        rts

arg_to_fac:
        lda ARGEXP
        sta FACEXP
        lda ARG1
        sta FAC1
        lda ARG2
        sta FAC2
        lda ARG3
        sta FAC3
        lda ARG4
        sta FAC4
        lda ARGSGN
        sta FACSGN
        lda #0
        sta FACOV
        rts

        .segment "BASIC_MORE_CODE"   ; room after the float data

; A number at TXTPTR into FAC: a whole number of up to four digits straight from the text,
; in 16 bits (the same value, exactly), anything else by fin_digits.
fin:
        ldy #0
        sty WORK+1
        lda (TXTPTR),y
        eor #'0'
        cmp #10
        bcs @general
@digit: sta WORK
        iny
        lda (TXTPTR),y
        eor #'0'
        cmp #10
        bcs @end
        cpy #4
        bcs @general            ; a fifth digit
        pha                     ; WORK = WORK * 10 + the digit
        lda WORK
        ldx WORK+1
        asl WORK
        rol WORK+1
        asl WORK
        rol WORK+1
        adc WORK                ; carry clear: below 16384
        sta WORK
        txa
        adc WORK+1
        asl WORK
        rol a
        sta WORK+1
        pla
        adc WORK                ; carry clear again
        bcc @digit
        inc WORK+1
        bcs @digit
@end:   cmp #'.' ^ '0'
        beq @general
        cmp #'E' ^ '0'
        beq @general
        cmp #' ' ^ '0'          ; the digits may go on after blanks
        beq @general
        tya
        clc
        adc TXTPTR
        sta TXTPTR
        bcc @word
        inc TXTPTR+1
@word:  lda WORK+1
        ldy WORK
        jmp word_to_fac
@general:
        jmp fin_digits
        .segment "BASIC_SWAP_CODE"   ; room before the interrupt service
swap_fac_arg:
        .repeat 6, i
        lda FACEXP+i
        ldx ARGEXP+i
        sta ARGEXP+i
        stx FACEXP+i
        .endrepeat
        lda FACOV
        ldx ARGOV
        sta ARGOV
        stx FACOV
        rts

        .segment "BASIC_FLOAT_CODE"

; Shifts the mantissa left until its top bit is set. As on the C64, a mantissa whose four
; bytes are all 0 is 0, whatever the rounding byte holds: a difference in that byte alone
; cancels.
normalize:
        lda FAC1
        bmi @done
        ora FAC2
        ora FAC3
        ora FAC4
        beq fac_zero_far
@bytes: lda FAC1
        bne @bits
        lda FAC2
        sta FAC1
        lda FAC3
        sta FAC2
        lda FAC4
        sta FAC3
        lda FACOV
        sta FAC4
        lda #0
        sta FACOV
        lda FACEXP
        sec
        sbc #8
        sta FACEXP
        bcc fac_zero_far
        beq fac_zero_far
        jmp @bytes
@bits:  lda FAC2                ; only FAC1 holds bits (a small whole number): it
        ora FAC3                ; alone shifts
        ora FAC4
        ora FACOV
        bne @all_bits
@top:   lda FAC1
        bmi @done
        ldx FACEXP
@top_bit:
        dex
        beq fac_zero_far
        asl a
        bpl @top_bit
        sta FAC1
        stx FACEXP
        rts
@all_bits:
        lda FAC1
        bmi @done
        asl FACOV
        rol FAC4
        rol FAC3
        rol FAC2
        rol FAC1
        dec FACEXP
        bne @all_bits
        beq fac_zero_far
@done:  rts
fac_zero_far:
        jmp fac_zero

fac_negate:
        lda FACEXP
        beq @done
        lda FACSGN
        eor #$FF
        sta FACSGN
@done:  rts

fac_abs:
        lda #0
        sta FACSGN
        rts

; Two's complement of the 40-bit mantissa.
negate_mantissa:
        sec
        lda #0
        sbc FACOV
        sta FACOV
        lda #0
        sbc FAC4
        sta FAC4
        lda #0
        sbc FAC3
        sta FAC3
        lda #0
        sbc FAC2
        sta FAC2
        lda #0
        sbc FAC1
        sta FAC1
        rts

; FAC = ARG - FAC.
fsub:
        jsr fac_negate
; FAC = ARG + FAC.
fadd:
        lda ARGEXP
        bne @arg
        rts
@arg:   lda FACEXP
        bne @both
        jmp arg_to_fac
@both:  lda #0
        sta ARGOV
        lda FACEXP
        cmp ARGEXP
        bcs @aligned_order
        jsr swap_fac_arg
@aligned_order:
        lda FACEXP
        sec
        sbc ARGEXP
        cmp #41
        bcc @in_range
        rts                     ; ARG is below FAC's last bit
@in_range:
        tax
@by_bytes:
        cpx #8
        bcc @by_bits
        lda ARG4
        sta ARGOV
        lda ARG3
        sta ARG4
        lda ARG2
        sta ARG3
        lda ARG1
        sta ARG2
        lda #0
        sta ARG1
        txa
        sbc #8                  ; carry is set
        tax
        jmp @by_bytes
@by_bits:
        cpx #0
        beq @shifted
        ; a short mantissa (a whole number, a step of 1) shifts only its bytes that hold bits
        lda ARG3
        ora ARG4
        ora ARGOV
        bne @bit
        lda ARG1
        bne @pair
@low_pair:
        lsr ARG2
        ror ARG3
        dex
        bne @low_pair
        beq @shifted
@pair:  lsr ARG1
        ror ARG2
        ror ARG3
        dex
        bne @pair
        beq @shifted
@bit:   lsr ARG1
        ror ARG2
        ror ARG3
        ror ARG4
        ror ARGOV
        dex
        bne @bit
@shifted:
        lda FACSGN
        eor ARGSGN
        bmi @subtract
        clc
        lda FACOV
        adc ARGOV
        sta FACOV
        lda FAC4
        adc ARG4
        sta FAC4
        lda FAC3
        adc ARG3
        sta FAC3
        lda FAC2
        adc ARG2
        sta FAC2
        lda FAC1
        adc ARG1
        sta FAC1
        bcc @done
        ror FAC1
        ror FAC2
        ror FAC3
        ror FAC4
        ror FACOV
        inc FACEXP
        bne @done
        jmp error_overflow
@done:  rts
@subtract:
        sec
        lda FACOV
        sbc ARGOV
        sta FACOV
        lda FAC4
        sbc ARG4
        sta FAC4
        lda FAC3
        sbc ARG3
        sta FAC3
        lda FAC2
        sbc ARG2
        sta FAC2
        lda FAC1
        sbc ARG1
        sta FAC1
        bcs @normal
        jsr negate_mantissa
        lda FACSGN
        eor #$FF
        sta FACSGN
@normal:
        jmp normalize

; FAC = ARG * FAC.
fmul:
        lda FACEXP
        bne @fac
        rts
@fac:   lda ARGEXP
        bne @both
        jmp fac_zero
@both:  clc
        adc FACEXP
        bcc @small
        bmi @overflow
        ora #$80
        bne @exponent
@small: bpl @zero
        and #$7F
        beq @zero
@exponent:
        sta FACEXP
        lda FACSGN
        eor ARGSGN
        sta FACSGN
        ; ARG times all 40 bits of FAC, rounding byte first, as the C64 multiplies: the
        ; product's top 40 bits, the bits below them dropped; a zero byte is one shift
        lda #0
        sta RESHO
        sta RESHO+1
        sta RESHO+2
        sta RESHO+3
        sta RESHO+4
        lda FACOV
        jsr multiply_byte
        lda FAC4
        jsr multiply_byte
        lda FAC3
        jsr multiply_byte
        lda FAC2
        jsr multiply_byte
        lda FAC1
        jsr multiply_byte
        lda RESHO
        sta FAC1
        lda RESHO+1
        sta FAC2
        lda RESHO+2
        sta FAC3
        lda RESHO+3
        sta FAC4
        lda RESHO+4
        sta FACOV
        jmp normalize
@zero:  jmp fac_zero
@overflow:
        jmp error_overflow

; RESHO-RESHO+4 = (RESHO-RESHO+4 + ARG * A * 2^8) / 2^8, low bits dropped.
multiply_byte:
        bne @bits
        lda RESHO+3
        sta RESHO+4
        lda RESHO+2
        sta RESHO+3
        lda RESHO+1
        sta RESHO+2
        lda RESHO
        sta RESHO+1
        lda #0
        sta RESHO
        rts
@bits:  lsr a
        ora #$80                ; the marker bit ends the byte after eight bits
@bit:   tay
        bcc @shift
        clc
        lda RESHO+3
        adc ARG4
        sta RESHO+3
        lda RESHO+2
        adc ARG3
        sta RESHO+2
        lda RESHO+1
        adc ARG2
        sta RESHO+1
        lda RESHO
        adc ARG1
        sta RESHO
@shift: ror RESHO
        ror RESHO+1
        ror RESHO+2
        ror RESHO+3
        ror RESHO+4
        tya
        lsr a
        bne @bit
        rts

; FAC = ARG / FAC.
fdiv:
        lda FACEXP
        bne @divisor
        jmp error_division
@divisor:
        lda ARGEXP
        bne @both
        jmp fac_zero
@both:  jsr round_fac
        lda ARGEXP
        sec
        sbc FACEXP
        bcc @negative
        cmp #127
        bcs @overflow
        adc #129
        jmp @exponent
@zero:  jmp fac_zero
@overflow:
        jmp error_overflow
@negative:
        cmp #128
        bcc @zero
        sbc #127                ; carry is set
        beq @zero
@exponent:
        sta FACEXP
        lda FACSGN
        eor ARGSGN
        sta FACSGN
        lda FAC1                ; divisor
        sta WORK
        lda FAC2
        sta WORK+1
        lda FAC3
        sta WORK+2
        lda FAC4
        sta WORK+3
        lda #0                  ; remainder: the dividend, with a ninth bit in WORK5
        sta WORK5
        sta FACOV
        ; 34 quotient bits, as the C64 divides: 32 for the mantissa, two for the top of
        ; the rounding byte; they gather at the bottom of FAC1-FACOV
        ldx #34
@step:  lda WORK5               ; compare first, subtract only when the divisor fits
        bne @subtract
        lda ARG1
        cmp WORK
        bcc @shift
        bne @subtract
        lda ARG2
        cmp WORK+1
        bcc @shift
        bne @subtract
        lda ARG3
        cmp WORK+2
        bcc @shift
        bne @subtract
        lda ARG4
        cmp WORK+3
        bcc @shift
@subtract:
        sec
        lda ARG4
        sbc WORK+3
        sta ARG4
        lda ARG3
        sbc WORK+2
        sta ARG3
        lda ARG2
        sbc WORK+1
        sta ARG2
        lda ARG1
        sbc WORK
        sta ARG1
        lda #0                  ; below twice the divisor: nothing is left above 32 bits
        sta WORK5
        sec
@shift: rol FACOV
        rol FAC4
        rol FAC3
        rol FAC2
        rol FAC1
        asl ARG4
        rol ARG3
        rol ARG2
        rol ARG1
        rol WORK5
        dex
        bne @step
; The 34 quotient bits at the bottom of FAC1-FACOV to the top of the 40, normalized.
align_quotient:
        ldx #6
@align: asl FACOV
        rol FAC4
        rol FAC3
        rol FAC2
        rol FAC1
        dex
        bne @align
        jmp normalize

; FAC = the signed 16-bit number A (high) / Y (low).
int_to_fac:
        ldx #0
        stx FACSGN
        cmp #$80
        bcc word_to_fac_x
        sta FAC1
        sty FAC2
        sec
        lda #0
        sbc FAC2
        tay
        lda #0
        sbc FAC1
        ldx #$FF
        stx FACSGN
        jmp word_to_fac_x
; FAC = the byte in Y.
byte_to_fac:
        lda #0
; FAC = the unsigned 16-bit number A (high) / Y (low).
word_to_fac:
        ldx #0
        stx FACSGN
word_to_fac_x:
        ldx #0
        stx FAC3
        stx FAC4
        stx FACOV
        ldx #144
        cmp #0
        bne @word
        tya                     ; a byte: it starts in the top byte already
        ldy #0
        ldx #136
@word:  sta FAC1
        sty FAC2
        stx FACEXP
        jmp normalize

; FAC = the unsigned 32-bit number in FAC1-FAC4 (high byte first), sign in FACSGN.
uint32_to_fac:
        lda #0
        sta FACOV
        ldx #160
        lda FAC1
        ora FAC2
        bne @normalize
        lda FAC3                ; 16 bits or fewer: two bytes up at once
        sta FAC1
        lda FAC4
        sta FAC2
        lda #0
        sta FAC3
        sta FAC4
        ldx #144
@normalize:
        stx FACEXP
        jmp normalize

; Truncates FAC toward zero into a 32-bit magnitude in FAC1-FAC4 (high first); C set when
; bits were cut off. Errors when the magnitude needs more than 32 bits.
fac_to_int32:
        lda #0
        sta TMP                 ; bits cut off
        lda FACEXP
        cmp #129
        bcs @whole
        tax
        beq @zero_exact
        inc TMP
@zero_exact:
        lda #0
        sta FAC1
        sta FAC2
        sta FAC3
        sta FAC4
        beq @out
@whole: cmp #161
        bcc @fits
        jmp error_quantity
@fits:  lda #160
        sec
        sbc FACEXP
        tax
        lda FACOV
        beq @shift
        inc TMP
@shift: cpx #8                  ; whole bytes first
        bcc @bits
        lda FAC4
        beq @moved
        inc TMP
@moved: lda FAC3
        sta FAC4
        lda FAC2
        sta FAC3
        lda FAC1
        sta FAC2
        lda #0
        sta FAC1
        txa
        sbc #8                  ; carry is set
        tax
        jmp @shift
@bits:  cpx #0
        beq @out
@bit:   lsr FAC1
        ror FAC2
        ror FAC3
        ror FAC4
        bcc @kept
        inc TMP
@kept:  dex
        bne @bit
@out:   lda #0
        sta FACOV
        lda TMP
        cmp #1
        rts

; The largest whole number not above FAC as a signed 16-bit number in FAC3 (high) / FAC4
; (low), as the C64 turns numbers into integers; ILLEGAL QUANTITY outside -32768..32767.
fac_to_int16:
        jsr fac_to_int32
        lda FAC1
        ora FAC2
        bne @bad
        lda FACSGN
        bmi @negative
        lda FAC3
        bmi @bad
        rts
@negative:
        bcc @whole              ; cut bits: one further down
        inc FAC4
        bne @whole
        inc FAC3
        beq @bad
@whole: sec
        lda #0
        sbc FAC4
        sta FAC4
        lda #0
        sbc FAC3
        sta FAC3
        bpl @zero_or_bad
        rts
@zero_or_bad:
        ora FAC4                ; -0 is 0
        bne @bad
        rts
@bad:   jmp error_quantity

; FAC as an unsigned 16-bit number (0-65535) in FAC3/FAC4 and LINNUM.
fac_to_word:
        lda FACSGN
        bmi @bad
        jsr fac_to_int32
        lda FAC1
        ora FAC2
        bne @bad
        lda FAC3
        sta LINNUM+1
        lda FAC4
        sta LINNUM
        rts
@bad:   jmp error_quantity

; FAC = the largest whole number not above FAC.
fac_int:
        lda FACEXP
        cmp #160
        bcs @done
        jsr fac_to_int32
        bcc @rebuild
        lda FACSGN
        bpl @rebuild
        inc FAC4                ; a negative number with a fraction goes one further down
        bne @rebuild
        inc FAC3
        bne @rebuild
        inc FAC2
        bne @rebuild
        inc FAC1
@rebuild:
        jmp uint32_to_fac
@done:  rts

; A = 1, 0 or $FF as FAC is positive, zero or negative.
fac_sign:
        lda FACEXP
        beq @done
        lda FACSGN
        bmi @done
        lda #1
@done:  rts

; A = 1, 0 or $FF as ARG is above, equal to or below FAC rounded, compared sign, exponent
; and mantissa at once rather than by a subtraction.
fac_compare_arg:
        lda ARGEXP
        bne @arg
        jsr fac_sign            ; ARG is 0: the opposite of FAC's sign
        eor #$FF
        clc
        adc #1
        rts
@arg:   lda FACEXP
        beq @arg_sign           ; FAC is 0: ARG's sign
        lda ARGSGN
        eor FACSGN
        bmi @arg_sign           ; the signs differ: ARG's sign
        lda ARGEXP
        cmp FACEXP
        bne @differ
        lda ARG1
        cmp FAC1
        bne @differ
        lda ARG2
        cmp FAC2
        bne @differ
        lda ARG3
        cmp FAC3
        bne @differ
        lda #$7F                ; the last byte against FAC's rounded one, as the C64
        cmp FACOV               ; compares: C clear when the rounding byte rounds up
        lda ARG4
        sbc FAC4
        bne @differ
        rts                     ; equal: A = 0
@differ:
        bcs @arg_sign           ; ARG is larger: ARG's sign
        lda ARGSGN              ; ARG is smaller: the opposite of ARG's sign
        bmi @plus
@minus: lda #$FF
        rts
@arg_sign:
        lda ARGSGN
        bmi @minus
@plus:  lda #1
        rts

; Reads a number from the text at TXTPTR (CHRGOT gives its first character) into FAC:
; digits, a point, an exponent E with a sign. Leaves TXTPTR after the number. As on the
; C64, every digit counts: the number is the digits times ten and plus the next, rounded
; to the format at each step once it passes 32 bits, then multiplied or divided by ten
; once per power of the exponent, each step rounding.
fin_digits:
        jsr fac_zero
        sta FAC1                ; the digits gather in FAC1-FAC4 as a 32-bit number
        sta FAC2
        sta FAC3
        sta FAC4
        sta SGNFLG              ; sign of the number
        sta EXPSGN              ; sign of the exponent
        sta COUNT               ; digits after the point
        sta DECEXP              ; exponent
        sta TMP                 ; bit 7: the point is seen; bit 6: the digits are in FAC
        jsr CHRGOT
        cmp #'-'
        bne @plus
        lda #$FF
        sta SGNFLG
        bne @next
@plus:  cmp #'+'
        beq @next
        jsr CHRGOT
        jmp @scan
@next:  jsr CHRGET
@scan:  bcc @digit
        cmp #'.'
        beq @point
        cmp #'E'
        beq @exponent
        jmp @scale
@point: bit TMP
        bmi @scale_far
        lda TMP
        ora #$80
        sta TMP
        bne @next
@scale_far:
        jmp @scale
@digit: and #$0F
        bit TMP
        bvs @float_digit
        ldx FAC1
        cpx #$19                ; 419,430,400 or more: the next digit may not fit
        bcs @to_float
        jsr times10_plus
@counted:
        bit TMP
        bpl @next
        inc COUNT
        jmp @next
@to_float:
        pha
        jsr uint32_to_fac
        lda TMP
        ora #$40
        sta TMP
        pla
@float_digit:
        pha
        jsr mul10
        pla
        jsr add_digit
        jmp @counted
@exponent:
        jsr CHRGET
        bcc @exp_digits
        cmp #$AB                ; the minus token
        beq @exp_minus
        cmp #'-'
        beq @exp_minus
        cmp #$AA
        beq @exp_plus
        cmp #'+'
        beq @exp_plus
        jmp @scale
@exp_minus:
        lda #$FF
        sta EXPSGN
@exp_plus:
        jsr CHRGET
        bcs @scale
@exp_digits:
        lda DECEXP
        cmp #10
        bcs @too_big
        asl a                   ; exponent * 10 + digit
        sta WORK
        asl a
        asl a
        adc WORK
        sta WORK
        jsr CHRGOT
        and #$0F
        adc WORK
@exp_set:
        sta DECEXP
        jsr CHRGET
        bcc @exp_digits
        bcs @scale
@too_big:
        lda EXPSGN              ; a third digit: below the smallest number, or too large
        bpl @overflow
        lda #100
        bne @exp_set
@overflow:
        jmp error_overflow
@scale: lda EXPSGN              ; decimal exponent = E - digits after the point
        bpl @positive
        lda #0
        sec
        sbc DECEXP
        sta DECEXP
@positive:
        bit TMP
        bvs @floated
        jsr uint32_to_fac
@floated:
        lda DECEXP
        sec
        sbc COUNT
        sta DECEXP
        beq @signed
        bmi @down
@up:    jsr mul10
        dec DECEXP
        bne @up
        beq @signed
@down:  jsr div10
        inc DECEXP
        bne @down
@signed:
        lda FACEXP
        beq @done
        lda SGNFLG
        sta FACSGN
@done:  rts

; FAC1-FAC4 = FAC1-FAC4 * 10 + A, as a 32-bit number (high byte first).
times10_plus:
        pha
        asl FAC4                ; * 2, kept in WORK
        rol FAC3
        rol FAC2
        rol FAC1
        ldx #3
@keep:  lda FAC1,x
        sta WORK,x
        dex
        bpl @keep
        ldx #2                  ; * 8
@times2:
        asl FAC4
        rol FAC3
        rol FAC2
        rol FAC1
        dex
        bne @times2
        clc                     ; * 8 + * 2
        lda FAC4
        adc WORK+3
        sta FAC4
        lda FAC3
        adc WORK+2
        sta FAC3
        lda FAC2
        adc WORK+1
        sta FAC2
        lda FAC1
        adc WORK
        sta FAC1
        pla
        clc
        adc FAC4
        sta FAC4
        bcc @done
        ldx #2
@carry: inc FAC1,x
        bne @done
        dex
        bpl @carry
@done:  rts

; Writes FAC as the C64 prints it into FBUFFR, ending with 0: a blank or minus sign, up to
; nine significant digits, fixed point from 0.01 to below 1E9, else d.dddE+dd.
; Returns A (low) / Y (high) = FBUFFR.
fout:
        ldy #1
        lda #' '
        ldx FACSGN
        bpl @sign
        lda #'-'
@sign:  sta FBUFFR
        lda FACEXP
        bne @nonzero
        lda #'0'
        sta FBUFFR+1
        lda #0
        sta FBUFFR+2
        jmp @text
@nonzero:
        lda #0
        sta FACSGN
        ; as the C64: below 1 times 1E9 first, then by tens into 99999999.9 < FAC <=
        ; 999999999.25, plus one half and cut to nine digits
        ldx FACEXP
        cpx #$81
        bcs @exponent_set
        lda #<one_e9
        ldy #>one_e9
        jsr load_arg_ay
        jsr fmul
        lda #$F7
@exponent_set:
        sta DECEXP              ; decimal exponent, signed
@upper: lda #<upper_bound
        ldy #>upper_bound
        jsr compare_constant
        beq @whole
        bmi @lower
        jsr div10
        inc DECEXP
        jmp @upper
@lower: lda #<lower_bound
        ldy #>lower_bound
        jsr compare_constant
        beq @times10
        bpl @round
@times10:
        jsr mul10
        dec DECEXP
        jmp @lower
@round: lda #<one_half
        ldy #>one_half
        jsr load_arg_ay
        jsr fadd
@whole: jsr fac_to_int32
@digits:
        ; nine digits into FBUFFR+$10..+$18
        ldy #0
@digit: lda #'0'
        sta TMP
@subtract:
        sec
        lda FAC4
        sbc powers_3,y
        sta WORK+3
        lda FAC3
        sbc powers_2,y
        sta WORK+2
        lda FAC2
        sbc powers_1,y
        sta WORK+1
        lda FAC1
        sbc powers_0,y
        bcc @next_power
        sta FAC1
        lda WORK+1
        sta FAC2
        lda WORK+2
        sta FAC3
        lda WORK+3
        sta FAC4
        inc TMP
        jmp @subtract
@next_power:
        lda TMP
        sta FBUFFR+$10,y
        iny
        cpy #9
        bne @digit
        ; last significant digit
        ldx #8
@trim:  lda FBUFFR+$10,x
        cmp #'0'
        bne @trimmed
        dex
        bne @trim
@trimmed:
        stx COUNT               ; index of the last digit kept
        lda DECEXP               ; scientific exponent = DECEXP + 8
        clc
        adc #8
        sta DECEXP
        ldy #1
        cmp #9
        bpl @scientific         ; 1E9 and above
        cmp #$FE
        bmi @scientific         ; below 0.01
        ; fixed point
        lda DECEXP
        bpl @integer_part
        lda #'.'
        sta FBUFFR,y
        iny
        lda DECEXP
@zeros: cmp #$FF
        beq @fraction_from_0
        pha
        lda #'0'
        sta FBUFFR,y
        iny
        pla
        clc
        adc #1
        jmp @zeros
@fraction_from_0:
        ldx #0
@fraction:
        lda FBUFFR+$10,x
        sta FBUFFR,y
        iny
        cpx COUNT
        beq @end
        inx
        jmp @fraction
@integer_part:
        ldx #0
@int_digit:
        lda FBUFFR+$10,x
        sta FBUFFR,y
        iny
        cpx DECEXP
        beq @after_int
        inx
        jmp @int_digit
@after_int:
        cpx COUNT
        bcs @end
        lda #'.'
        sta FBUFFR,y
        iny
        inx
        jmp @fraction
@scientific:
        lda FBUFFR+$10
        sta FBUFFR,y
        iny
        ldx #0
        cpx COUNT
        beq @exponent
        lda #'.'
        sta FBUFFR,y
        iny
@mantissa:
        inx
        lda FBUFFR+$10,x
        sta FBUFFR,y
        iny
        cpx COUNT
        bne @mantissa
@exponent:
        lda #'E'
        sta FBUFFR,y
        iny
        lda DECEXP
        ldx #'+'
        cmp #$80
        bcc @exp_sign
        ldx #'-'
        eor #$FF
        clc
        adc #1
@exp_sign:
        pha
        txa
        sta FBUFFR,y
        iny
        pla
        ldx #'0'-1
        sec
@tens:  inx
        sbc #10
        bcs @tens
        adc #'0'+10
        pha
        txa
        sta FBUFFR,y
        iny
        pla
        sta FBUFFR,y
        iny
@end:   lda #0
        sta FBUFFR,y
@text:  lda #<FBUFFR
        ldy #>FBUFFR
        rts

; A = the sign of FAC - the constant at A/Y, FAC unchanged (N flag set when below).
compare_constant:
        jsr load_arg_ay
        jsr fac_compare_arg
        eor #$FF
        clc
        adc #1
        rts

; Steps by ten of reading and printing numbers, in the room after the reset code.
        .segment "BASIC_TENS_CODE"

; FAC = FAC * 10, FAC rounded first: four times it plus itself, doubled.
mul10:  jsr fac_to_arg
        lda FACEXP
        beq @done
        clc
        adc #2
        bcs @overflow
        sta FACEXP
        jsr fadd
        inc FACEXP
        beq @overflow
@done:  rts
@overflow:
        jmp error_overflow

; FAC = FAC / 10, FAC rounded first: what fdiv gives for FAC in ARG and 10 in FAC, its
; 34-bit quotient of the mantissa (times 32) by ten. The mantissa's bytes are divided in
; place one after the other, the remainder carried in A: the 40-bit quotient of the
; mantissa (times 256) by ten, whose last three bits fall away.
div10:  jsr round_fac
        lda FACEXP
        cmp #4
        bcc @zero
        lda #0
        ldx #0
@byte:  ldy #8
@bit:   asl FAC1,x
        rol a
        cmp #10
        bcc @next
        sbc #10
        inc FAC1,x              ; the quotient bit, into the place the shift emptied
@next:  dey
        bne @bit
        inx
        cpx #4
        bne @byte
        ldy #8
@low:   asl FACOV
        rol a
        cmp #10
        bcc @low_next
        sbc #10
        inc FACOV
@low_next:
        dey
        bne @low
        lda FACOV
        and #$F8
        sta FACOV
        jmp normalize
@zero:  jmp fac_zero

; FAC = FAC rounded plus the digit A.
add_digit:
        pha
        jsr fac_to_arg
        pla
        tay
        jsr byte_to_fac
        jmp fadd

        .segment "BASIC_FLOAT_DATA"
ten:        .byte $84, $20, $00, $00, $00
one_half:   .byte $80, $00, $00, $00, $00
lower_bound: .byte $9B, $3E, $BC, $1F, $FD     ; 99999999.90625
upper_bound: .byte $9E, $6E, $6B, $27, $FD     ; 999999999.25
one_e9:     .byte $9E, $6E, $6B, $28, $00
; 100,000,000 down to 1, as 32-bit numbers split into bytes, high byte first.
powers_0:   .byte $05, $00, $00, $00, $00, $00, $00, $00, $00
powers_1:   .byte $F5, $98, $0F, $01, $00, $00, $00, $00, $00
powers_2:   .byte $E1, $96, $42, $86, $27, $03, $00, $00, $00
powers_3:   .byte $00, $80, $40, $A0, $10, $E8, $64, $0A, $01
