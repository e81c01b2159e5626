; Tamo Emu BASIC: LOAD, SAVE and VERIFY through the kernal's SETNAM, SETLFS, LOAD and SAVE
; (without a device number they use drive 8: this machine has no cassette); OPEN, CLOSE,
; PRINT#, CMD and the channels of INPUT# and GET# through OPEN, CLOSE, CHKIN and CHKOUT.
        .setcpu "6502"
        .include "basic_zp.inc"
        .include "basic_errors.inc"

        .export stmt_load, stmt_save, stmt_verify, stmt_open, stmt_close, stmt_cmd
        .export stmt_print_file, input_channel
        .import error, newstt, ready, eval_string, eval_byte, expect_comma, clear_vars
        .import relink_keep_end, run_from_start, print_text_ay, print_list

SETLFS = $FFBA
SETNAM = $FFBD
LOAD   = $FFD5
SAVE   = $FFD8
OPEN   = $FFC0
CLOSE  = $FFC3
CHKIN  = $FFC6
CHKOUT = $FFC9
CLRCHN = $FFCC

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

; OPEN file [, device [, secondary address [, name]]]: the device is 1 unless given, as on
; the C64.
stmt_open:
        jsr eval_byte
        txa
        pha                     ; the logical file
        ldx #1
        jsr optional_byte
        txa
        pha                     ; the device
        ldx #0
        jsr optional_byte
        txa
        pha                     ; the secondary address
        lda #0
        sta DSCLEN
        jsr CHRGOT
        beq @open
        jsr expect_comma
        jsr eval_string
@open:  lda DSCLEN
        ldx DSCADR
        ldy DSCADR+1
        jsr SETNAM
        pla
        tay
        pla
        tax
        pla
        jsr SETLFS
        jsr OPEN
        jsr kernal_result
        jmp newstt

; CLOSE file
stmt_close:
        jsr eval_byte
        txa
        jsr CLOSE
        jsr kernal_result
        jmp newstt

; CMD file [, items]: output goes on to the file, also after the statement.
stmt_cmd:
        jsr output_channel
        jsr CHRGOT
        beq @done
        jsr expect_comma
        jsr print_list
@done:  jmp newstt

; PRINT# file [, items]
stmt_print_file:
        jsr output_channel
        jsr CHRGOT
        beq @items
        jsr expect_comma
@items: jsr print_list
        jsr CLRCHN
        lda #0
        sta CHANNL
        jmp newstt

output_channel:
        jsr eval_byte
        stx CHANNL
        jsr CHKOUT
        jmp kernal_result

; file, : input comes from the file (INPUT#, GET#).
input_channel:
        jsr eval_byte
        stx CHANNL
        jsr CHKIN
        jsr kernal_result
        jmp expect_comma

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
        jsr optional_byte
        txa
        pha
        ldx #0
        jsr optional_byte
        txa
        tay
        pla
        tax
        lda #0
        jsr SETLFS
        ldx #$80
        lda CURLIN+1
        cmp #$FF                ; direct mode
        beq @messages
        ldx #0
@messages:
        stx MESSAGE_MODE
        rts

; X: the byte after a comma at CHRGOT; unchanged at the end of the statement.
optional_byte:
        jsr CHRGOT
        beq @none
        jsr expect_comma
        jmp eval_byte
@none:  rts

        .segment "BASIC_DATA"
ok_text:
        .byte 13, "OK", 13, 0
