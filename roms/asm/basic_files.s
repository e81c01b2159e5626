; Tamo Emu BASIC: LOAD, SAVE and VERIFY through the kernal's SETNAM, SETLFS, LOAD and SAVE.
; Without a device number they use drive 8: this machine has no cassette.
        .setcpu "6502"
        .include "basic_zp.inc"
        .include "basic_errors.inc"

        .export stmt_load, stmt_save, stmt_verify
        .import error, newstt, ready, eval_string, eval_byte, expect_comma, clear_vars
        .import relink_keep_end, run_from_start, print_text_ay

SETLFS = $FFBA
SETNAM = $FFBD
LOAD   = $FFD5
SAVE   = $FFD8

VERIFY_FLAG  = $93              ; what the kernal's LOAD was asked to do: 0 load
MESSAGE_MODE = $9D              ; bit 7: the kernal shows SEARCHING FOR, LOADING, SAVING
DEFAULT_DEVICE = 8
STATUS_VERIFY_MISMATCH = $10
STATUS_LOAD_FAULTS = $BF        ; every status bit but the end of the file

        .segment "BASIC_CODE"

stmt_verify:
        lda #1
        .byte $2C               ; BIT abs: skips the next load
stmt_load:
        lda #0
        pha
        jsr file_parameters
        pla
        ldx TXTTAB
        ldy TXTTAB+1
        jsr LOAD
        jsr kernal_result
        lda VERIFY_FLAG
        beq @loaded
        lda STATUS
        and #STATUS_VERIFY_MISMATCH
        beq @verified
        ldx #ERROR_VERIFY
        jmp error
@verified:
        lda CURLIN+1
        cmp #$FF
        bne @go_on              ; a running program goes on without a word
        lda #<ok_text
        ldy #>ok_text
        jsr print_text_ay
@go_on: jmp newstt
@loaded:
        lda STATUS
        and #STATUS_LOAD_FAULTS
        beq @good
        ldx #ERROR_LOAD
        jmp error
@good:  lda CURLIN+1
        cmp #$FF
        bne @in_program
        ; direct mode: the program ends where the file ended, as the C64 has it
        stx VARTAB
        sty VARTAB+1
        jsr relink_keep_end
        jsr clear_vars
        jmp ready
@in_program:
        ; a running program starts the loaded one from its first line with the variables
        ; it has (its variables stay where they were)
        jsr relink_keep_end
        ldx #BASIC_STACK_TOP
        txs
        lda #0
        sta STACK_PAGE+BASIC_STACK_TOP+1
        jmp run_from_start

stmt_save:
        jsr file_parameters
        lda #TXTTAB
        ldx VARTAB
        ldy VARTAB+1
        jsr SAVE
        jsr kernal_result
        jmp newstt

; C set after a kernal call: the BASIC error of the same number (FILE NOT FOUND, DEVICE
; NOT PRESENT, MISSING FILE NAME ...). The kernal's messages are on again, as the monitor
; expects them. Keeps X and Y.
kernal_result:
        pha
        lda #$80
        sta MESSAGE_MODE
        pla
        bcc @done
        tax
        jmp error
@done:  rts

; [name [, device [, secondary address]]] for SETNAM and SETLFS; the kernal shows its
; messages in direct mode only.
file_parameters:
        lda #0
        sta DSCLEN
        jsr CHRGOT
        beq @name
        jsr eval_string
@name:  lda DSCLEN
        ldx DSCADR
        ldy DSCADR+1
        jsr SETNAM
        ldx #DEFAULT_DEVICE
        ldy #0
        jsr CHRGOT
        beq @set
        jsr expect_comma
        jsr eval_byte
        txa
        pha
        ldy #0
        jsr CHRGOT
        beq @device
        jsr expect_comma
        jsr eval_byte
        txa
        tay
@device:
        pla
        tax
@set:   lda #0
        jsr SETLFS
        ldx #$80
        lda CURLIN+1
        cmp #$FF                ; direct mode
        beq @messages
        ldx #0
@messages:
        stx MESSAGE_MODE
        rts

        .segment "BASIC_DATA"
ok_text:
        .byte 13, "OK", 13, 0
