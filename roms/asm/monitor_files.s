; Tamo Emu monitor: L "NAME" loads a program to its own address, S "NAME" AAAA BBBB saves
; AAAA-BBBB; both on drive 8 through the kernal's SETLFS, SETNAM, LOAD and SAVE.
        .setcpu "6502"
        .include "memory_map.inc"
        .include "kernal_files.inc"

        .import print_text, peek_char, skip_blanks, expect_end, read_start, read_end
        .import report_error
        .export command_load, command_save

DRIVE           = 8
QUOTE           = '"'

        .segment "MONITOR_CODE"

command_load:
        jsr read_name
        bcs @error
        pha                     ; length
        txa
        pha                     ; first character
        jsr expect_end
        bcs drop_name
        jsr set_name
        ldy #1                  ; to the file's own address
        jsr set_drive
        lda #0                  ; load, not verify
        jsr LOAD
        bcc @done
        jmp kernal_error
@done:  rts
@error: jmp report_error

command_save:
        jsr read_name
        bcs @error
        pha
        txa
        pha
        jsr read_start
        bcs drop_name
        jsr read_end
        bcs drop_name
        jsr expect_end
        bcs drop_name
        inc MONITOR_END         ; SAVE takes the address after the last byte
        bne @name
        inc MONITOR_END+1
        beq drop_name           ; a range up to $FFFF cannot be saved
@name:  jsr set_name
        ldy #0
        jsr set_drive
        lda #MONITOR_ADDRESS
        ldx MONITOR_END
        ldy MONITOR_END+1
        jsr SAVE
        bcc @done
        jmp kernal_error
@done:  rts
@error: jmp report_error

drop_name:
        pla
        pla
        jmp report_error

; Takes the name's first character and length from the stack (pushed in that order under
; the return address) and passes them to SETNAM.
set_name:
        pla
        sta JUMP_POINTER        ; the return address, while the name is taken
        pla
        sta JUMP_POINTER+1
        pla
        clc
        adc #<LINE_BUFFER
        tax
        pla
        ldy #>LINE_BUFFER
        jsr SETNAM
        lda JUMP_POINTER+1
        pha
        lda JUMP_POINTER
        pha
        rts

; Y: secondary address.
set_drive:
        lda #1
        ldx #DRIVE
        jmp SETLFS

; "NAME" after blanks: A = its length, X = its first character in LINE_BUFFER, C clear;
; C set without an opening quote. The closing quote may be left out at the end of the line.
read_name:
        jsr skip_blanks
        cmp #QUOTE
        bne @bad
        inc PARSE_POSITION
        lda PARSE_POSITION
        sta HEX_VALUE           ; the first character, while the name is measured
@next:  jsr peek_char
        beq @measure
        cmp #QUOTE
        beq @closed
        inc PARSE_POSITION
        jmp @next
@closed:
        jsr @measure
        inc PARSE_POSITION      ; past the closing quote; C stays clear
        rts
@measure:
        lda PARSE_POSITION
        sec
        sbc HEX_VALUE
        ldx HEX_VALUE
        clc
        rts
@bad:   sec
        rts

; A: the kernal's error code.
kernal_error:
        ldx #KERNAL_ERROR_COUNT-1
@find:  cmp kernal_error_codes,x
        beq @found
        dex
        bpl @find
        jmp report_error
@found: lda kernal_error_low,x
        ldy kernal_error_high,x
        jmp print_text

        .segment "MONITOR_DATA"

kernal_error_codes:
        .byte ERROR_FILE_NOT_FOUND, ERROR_DEVICE_NOT_PRESENT, ERROR_MISSING_FILE_NAME
KERNAL_ERROR_COUNT = * - kernal_error_codes
kernal_error_low:
        .lobytes not_found_text, not_present_text, missing_name_text
kernal_error_high:
        .hibytes not_found_text, not_present_text, missing_name_text
not_found_text:
        .byte KEY_RETURN, "?FILE NOT FOUND", KEY_RETURN, 0
not_present_text:
        .byte KEY_RETURN, "?DEVICE NOT PRESENT", KEY_RETURN, 0
missing_name_text:
        .byte KEY_RETURN, "?MISSING FILE NAME", KEY_RETURN, 0
