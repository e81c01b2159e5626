; Tamo Emu kernal: what the C64 hardware model needs of it. There the machine writes no
; keys into KEY_BUFFER and raises no frame interrupt: CIA 1's timer A interrupts through
; $FFFE (set up by cia_timer_setup), and the service scans the keyboard matrix itself, as
; the stock KERNAL does. In the designed machine nothing here runs but hardware_init, whose
; stores land in plain cells no one reads there, and a BRK, which scans nothing.
        .setcpu "6502"
        .include "memory_map.inc"

        .import cia_timer_setup
        .export hardware_init, hardware_interrupt, scan_keyboard, stop_column_held, ioinit

PORT_DIRECTION  = $00
PORT_DATA       = $01
VIC_CONTROL_1   = $D011
VIC_CONTROL_2   = $D016
CIA1_PORT_A     = $DC00         ; drives the keyboard's columns
CIA1_PORT_B     = $DC01         ; reads its rows
CIA1_DIRECTION_A = $DC02
CIA1_DIRECTION_B = $DC03
CIA1_INTERRUPT  = $DC0D
CIA1_CONTROL_A  = $DC0E
CIA1_CONTROL_B  = $DC0F
CIA2_PORT_A     = $DD00
CIA2_DIRECTION_A = $DD02
CIA2_DIRECTION_B = $DD03
CIA2_INTERRUPT  = $DD0D
CIA2_CONTROL_A  = $DD0E
CIA2_CONTROL_B  = $DD0F
SID_VOLUME      = $D418
STACK           = $0100
BREAK_FLAG      = $10

; The stock KERNAL's cells for the same purposes.
LAST_KEY        = $C5           ; matrix index of the key the last scan saw, NO_KEY if none
SCANNED_KEY     = $CB           ; the same for the scan under way
MODIFIERS       = $028D         ; 1 Shift, 2 Commodore, 4 Ctrl held in this scan
LAST_MODIFIERS  = $028E         ; the same at the scan before
SHIFT_AND_COMMODORE = 3
NO_KEY          = 64

; Matrix index (column * 8 + row) of the modifier keys.
LEFT_SHIFT_KEY  = 15
RIGHT_SHIFT_KEY = 52
CONTROL_KEY     = 58
COMMODORE_KEY   = 61

        .segment "KERNAL_IO_CODE"

; The chips as the stock KERNAL leaves them: the processor port driving the banking lines
; with BASIC, KERNAL and I/O in, text on, screen $0400 and characters from the ROM, CIA 1
; driving the keyboard columns. The colour cells are the screen editor's.
hardware_init:
        lda #$37                ; the data first: the banking lines go out high
        sta PORT_DATA
        lda #$2F                ; LORAM, HIRAM, CHAREN and the cassette lines driven
        sta PORT_DIRECTION
        lda #$1B                ; display on, 25 rows, YSCROLL 3
        sta VIC_CONTROL_1
        lda #$C8                ; 40 columns
        sta VIC_CONTROL_2
        lda #$14
        sta VIC_POINTERS
        lda #$FF
        sta CIA1_DIRECTION_A
        sta CIA1_PORT_A
        lda #0
        sta CIA1_DIRECTION_B
        lda #NO_KEY
        sta LAST_KEY
        rts

        .segment "IOINIT_CODE"          ; $FDA3, where programs also call it

; IOINIT: the chips as after a reset: every CIA interrupt masked and acknowledged, the
; timers stopped, CIA 1 driving the keyboard columns, CIA 2 the video bank and the serial
; lines, the sound muted, the processor port as at reset; then the jiffy timer.
ioinit:
        lda #$7F
        sta CIA1_INTERRUPT
        sta CIA2_INTERRUPT
        lda CIA1_INTERRUPT
        lda CIA2_INTERRUPT
        lda #$08                ; stopped, one-shot
        sta CIA1_CONTROL_A
        sta CIA1_CONTROL_B
        sta CIA2_CONTROL_A
        sta CIA2_CONTROL_B
        lda #0
        sta CIA2_DIRECTION_B
        sta SID_VOLUME
        lda #$07                ; video bank 0
        sta CIA2_PORT_A
        lda #$3F
        sta CIA2_DIRECTION_A
        jsr hardware_init
        jmp cia_timer_setup

        .segment "IOINIT_JUMP_CODE"     ; $FF84
        jmp ioinit

        .segment "KERNAL_IO_CODE"

; Through $FFFE, as the C64's KERNAL: the registers pushed, then a BRK goes on through
; BREAK_VECTOR and an IRQ through IRQ_VECTOR (irq_service unless a program set its own).
hardware_interrupt:
        pha
        txa
        pha
        tya
        pha
        tsx
        lda STACK+4,x           ; the status the interrupt pushed
        and #BREAK_FLAG
        beq @irq
        jmp (BREAK_VECTOR)
@irq:   jmp (IRQ_VECTOR)


; Drives each column low in turn and reads which rows are pulled low. A key that is held
; now but was not at the last scan goes into KEY_BUFFER, translated with the modifiers
; held with it; a held key gives one code however long it stays down.
scan_keyboard:
        lda #0
        sta MODIFIERS
        lda #NO_KEY
        sta SCANNED_KEY
        lda #0                  ; all columns low: with no key held every row reads 1,
        sta CIA1_PORT_A         ; as the C64's scan first looks
        lda CIA1_PORT_B
        cmp #$FF
        beq @scanned
        ldy #0                  ; matrix index
        lda #$FE                ; column 0 driven low
@column:
        sta CIA1_PORT_A
        pha
        lda CIA1_PORT_B
        ldx #8
        cmp #$FF
        bne @row
        tya                     ; no key in this column
        adc #7                  ; carry is set
        tay
        bne @column_done
@row:   lsr a
        bcs @next               ; a 1: not held
        pha
        jsr note_key
        pla
@next:  iny
        dex
        bne @row
@column_done:
        pla
        sec
        rol a                   ; the next column; the carry clears after column 7
        bcs @column
@scanned:
        lda #$FF
        sta CIA1_PORT_A

        lda MODIFIERS           ; C=+Shift going down switches the character set
        cmp LAST_MODIFIERS
        beq @same
        sta LAST_MODIFIERS
        cmp #SHIFT_AND_COMMODORE
        bne @same
        bit SHIFT_LOCK
        bmi @same
        lda VIC_POINTERS
        eor #2
        sta VIC_POINTERS
@same:  ldy SCANNED_KEY
        cpy LAST_KEY
        beq @done               ; still held, or still none
        sty LAST_KEY
        cpy #NO_KEY
        beq @done
        lda MODIFIERS
        cmp #4
        bcs @control
        cmp #2
        bcs @commodore
        cmp #1
        beq @shifted
        lda plain_codes,y
        jmp @store
@shifted:
        lda shifted_codes,y
        jmp @store
@commodore:
        lda commodore_codes,y
        jmp @store
@control:
        lda control_codes,y
@store: cmp #0
        beq @done               ; no code for this key
        ldx KEY_COUNT
        cpx KEY_BUFFER_SIZE
        bcs @done               ; buffer full: the key is dropped, as the stock KERNAL does
        sta KEY_BUFFER,x
        inc KEY_COUNT
@done:  rts

; Key Y is held: a modifier is noted, any other key becomes the scanned key.
note_key:
        cpy #LEFT_SHIFT_KEY
        beq @shift
        cpy #RIGHT_SHIFT_KEY
        beq @shift
        cpy #COMMODORE_KEY
        beq @commodore
        cpy #CONTROL_KEY
        beq @control
        sty SCANNED_KEY
        rts
@shift: lda #1
        jmp @add
@commodore:
        lda #2
        jmp @add
@control:
        lda #4
@add:   ora MODIFIERS
        sta MODIFIERS
        rts

        .segment "HARDWARE_DATA"

; The code of each key by matrix index, alone and with each modifier; 0: none.
plain_codes:
        .byte 20, 13, 29, 136, 133, 134, 135, 17               ; DEL RETURN RIGHT F7 F1 F3 F5 DOWN
        .byte "3WA4ZSE", 0
        .byte "5RD6CFTX"
        .byte "7YG8BHUV"
        .byte "9IJ0MKON"
        .byte "+PL-.:@,"
        .byte 92, "*;", 19, 0, "=", 94, "/"                    ; pound ... HOME, up arrow
        .byte "1", 95, 0, "2 ", 0, "Q", 3                      ; left arrow ... RUN/STOP
shifted_codes:
        .byte 148, 141, 157, 140, 137, 138, 139, 145           ; INST, LEFT, F8, F2 ... UP
        .byte "#", 215, 193, "$", 218, 211, 197, 0
        .byte "%", 210, 196, "&", 195, 198, 212, 216
        .byte "'", 217, 199, "(", 194, 200, 213, 214
        .byte ")", 201, 202, 0, 205, 203, 207, 206
        .byte 219, 208, 204, 221, ">[", 186, "<"
        .byte 169, 192, "]", 147, 0, 0, 222, "?"               ; ... CLR
        .byte "!", 0, 0, 34, 160, 0, 209, 131
commodore_codes:                        ; colours 8-15 on 1-8, the graphics on the keycaps
        .byte 148, 141, 157, 136, 133, 134, 135, 145           ; INST ... F7 F1 F3 F5, UP
        .byte 150, 179, 176, 151, 173, 174, 177, 0             ; 3 W A 4 Z S E
        .byte 152, 178, 172, 153, 188, 187, 163, 189           ; 5 R D 6 C F T X
        .byte 154, 183, 165, 155, 191, 180, 184, 190           ; 7 Y G 8 B H U V
        .byte 0, 162, 181, 0, 167, 161, 185, 170               ; 9 I J 0 M K O N
        .byte 166, 175, 182, 220, ">[", 164, "<"                ; + P L - . : @ ,
        .byte 168, 223, "]", 147, 0, "=", 222, "?"             ; pound * ; CLR = up arrow /
        .byte 129, 95, 0, 149, 160, 0, 171, 131                ; 1 left arrow 2 SPACE Q
control_codes:                                                  ; colours 1-8, reverse on/off
        .byte 0, 0, 0, 0, 0, 0, 0, 0
        .byte 28, 0, 0, 159, 0, 0, 0, 0
        .byte 156, 0, 0, 30, 0, 0, 0, 0
        .byte 31, 0, 0, 158, 0, 0, 0, 0
        .byte 18, 0, 0, 146, 0, 0, 0, 0
        .byte 0, 0, 0, 0, 0, 0, 0, 0
        .byte 0, 0, 0, 0, 0, 0, 0, 0
        .byte 144, 0, 0, 5, 0, 0, 0, 0

        .segment "KERNAL_CODE"

; Z set when RUN/STOP is held now: the keyboard's column of RUN/STOP reads $7F, as the
; C64's STOP test compares it. Changes A and X.
stop_column_held:
        lda #$7F
        sta CIA1_PORT_A
        lda CIA1_PORT_B
        ldx #$FF
        stx CIA1_PORT_A
        cmp #$7F
        rts
