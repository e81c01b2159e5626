; Tamo Emu kernal: the file entries SETLFS, SETNAM, LOAD and SAVE at the stock addresses,
; going on through the RAM vectors $0330/$0332 as the stock KERNAL does. The machine serves
; device 8 where the vectors lead ($F4A5, $F5ED); this kernal has no other device.
        .setcpu "6502"
        .include "kernal_files.inc"

        .export init_file_vectors

        .segment "KERNAL_CODE"

; Called at reset: the vectors' defaults, and messages on (the monitor is always in direct mode).
init_file_vectors:
        lda #<load_default
        sta LOAD_VECTOR
        lda #>load_default
        sta LOAD_VECTOR+1
        lda #<save_default
        sta SAVE_VECTOR
        lda #>save_default
        sta SAVE_VECTOR+1
        lda #$80
        sta MESSAGE_MODE
        rts

setlfs:
        sta LOGICAL_FILE
        stx DEVICE
        sty SECONDARY_ADDRESS
        rts

setnam:
        sta NAME_LENGTH
        stx NAME_POINTER
        sty NAME_POINTER+1
        rts

; A: 0 load, else verify; X/Y: the address for secondary address 0.
load:
        stx LOAD_START
        sty LOAD_START+1
        jmp (LOAD_VECTOR)

; A: zero-page address of the start; X/Y: the end, one past the last byte.
save:
        stx END_ADDRESS
        sty END_ADDRESS+1
        tax
        lda $00,x
        sta SAVE_START
        lda $01,x
        sta SAVE_START+1
        jmp (SAVE_VECTOR)

        .segment "LOAD_DEFAULT_CODE"    ; $F4A5
load_default:
        sta VERIFY_FLAG
        lda #0
        sta STATUS
        jmp no_device

        .segment "SAVE_DEFAULT_CODE"    ; $F5ED
save_default:
        lda #0
        sta STATUS
no_device:
        lda #$80                        ; the device did not answer
        sta STATUS
        lda #ERROR_DEVICE_NOT_PRESENT
        sec
        rts

        .segment "SETLFS_JUMP_CODE"     ; $FFBA
        jmp setlfs
        .segment "SETNAM_JUMP_CODE"     ; $FFBD
        jmp setnam
        .segment "LOAD_JUMP_CODE"       ; $FFD5
        jmp load
        .segment "SAVE_JUMP_CODE"       ; $FFD8
        jmp save
