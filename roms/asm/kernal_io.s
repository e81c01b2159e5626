; Tamo Emu kernal: the entries BASIC needs, behind the C64's jump table addresses: line
; input (CHRIN), the STOP key, the cursor (PLOT), the jiffy clock and the channels.
        .setcpu "6502"
        .include "memory_map.inc"

        .export chrin, stop_key, plot, rdtim, settim, udtim, clrchn, chkin, chkout, open
        .export close, clall, screen_size, frame_clock, irq_service, monitor_enter
        .export command_exit, cia_timer_setup, getin
        .import edit_line, print_char, read_key, set_row_pointer, clear_screen, monitor_cold
        .import blink_cursor, scan_keyboard

STATUS        = $90
DFLTN         = $99             ; input device, 0 the keyboard
DFLTO         = $9A             ; output device, 3 the screen
TIME          = $A0             ; $A0-$A2: jiffies, high byte first
JIFFY_PART    = $A4             ; frames toward the next jiffy, in 40ths
CHRIN_POSITION = $CA            ; next character of LINE_BUFFER for CHRIN (first: the
                                ; cursor's column when editing began)
CHRIN_END     = $C8             ; length of the line without trailing blanks
CHRIN_ACTIVE  = $D0             ; not 0 while a line is being handed out
MONITOR_STACK = $A6             ; stack pointer of the SYS that entered the monitor
BASIC_TEXT_POINTER = $7A        ; where BASIC reads its statements
KEY_STOP      = 3               ; RUN/STOP as a key code
CIA1_TIMER_A  = $DC04
CIA1_INTERRUPT = $DC0D
CIA1_CONTROL_A = $DC0E
JIFFY_CYCLES  = 16421           ; 985,248 cycles a second / 60
OPEN_FILES    = $98             ; entries in the file table
LOGICAL_FILE  = $B8             ; set by SETLFS
SECONDARY     = $B9
DEVICE        = $BA
FILE_NUMBERS  = $0259
FILE_DEVICES  = $0263
FILE_SECONDARIES = $026D
FILE_PLACES   = 10
ERROR_TOO_MANY_FILES = 1
ERROR_FILE_OPEN = 2
ERROR_FILE_NOT_OPEN = 3
ERROR_DEVICE_NOT_PRESENT = 5
ERROR_NOT_INPUT = 6
ERROR_NOT_OUTPUT = 7

        .segment "KERNAL_CODE"

; CHRIN from the keyboard: the first call lets the user edit a line; then each call gives
; its next character and finally Return. The text of the logical line before where the
; cursor stood when editing began (a prompt, on one row or two) is not handed out. Keeps X
; and Y.
chrin:
        lda DFLTN
        beq @keyboard
        lda #13                 ; other devices have nothing to read
        rts
@keyboard:
        txa
        pha
        tya
        pha
        lda CHRIN_ACTIVE
        bne @deliver
        lda CURSOR_COLUMN
        ldx CURSOR_ROW
        ldy ROW_CONTINUES,x
        beq @first_row
        clc
        adc #SCREEN_COLUMNS     ; the prompt filled the row above
@first_row:
        sta CHRIN_POSITION
        jsr edit_line
        ldx #0
@length:
        lda LINE_BUFFER,x
        beq @trim
        inx
        bne @length
@trim:  dex
        bmi @trimmed
        lda LINE_BUFFER,x
        cmp #' '
        beq @trim
@trimmed:
        inx
        stx CHRIN_END
        lda #1
        sta CHRIN_ACTIVE
@deliver:
        ldx CHRIN_POSITION
        cpx CHRIN_END
        bcs @end
        lda LINE_BUFFER,x
        inc CHRIN_POSITION
        jmp @out
@end:   lda #0
        sta CHRIN_ACTIVE
        lda #13
@out:   sta PRINT_SAVE
        pla
        tay
        pla
        tax
        lda PRINT_SAVE
        rts

; Z set when RUN/STOP waits among the typed keys; the keys are then dropped.
stop_key:
        ldx KEY_COUNT
        beq @none
        cpx #KEY_BUFFER_PLACES+1
        bcs @none
@scan:  dex
        bmi @none
        lda KEY_BUFFER,x
        cmp #KEY_STOP
        bne @scan
        lda #0
        sta KEY_COUNT
        rts
@none:  lda #$FF
        rts

        .segment "KERNAL_IO_CODE"

; C set: X = row, Y = column of the cursor. C clear: moves the cursor there.
plot:
        bcc @move
        ldx CURSOR_ROW
        ldy CURSOR_COLUMN
        rts
@move:  stx CURSOR_ROW
        sty CURSOR_COLUMN
        txa
        pha
        tya
        pha
        jsr set_row_pointer
        pla
        tay
        pla
        tax
        rts

; The designed machine's frame: 200 lines of 39 cycles, 7,800 cycles, so 985,248 cycles
; make 126.3 frames a second. 60 jiffies a second are 0.475 jiffies a frame: 19 in 40.
frame_clock:
        lda JIFFY_PART
        clc
        adc #19
        cmp #40
        bcc @keep
        sbc #40
        sta JIFFY_PART
        jmp udtim
@keep:  sta JIFFY_PART
        rts



; CIA 1 timer A counting 1/60 s, continuous, with its interrupt on: the hardware model's
; clock. In the designed machine these cells only count down.
cia_timer_setup:
        lda #<JIFFY_CYCLES
        sta CIA1_TIMER_A
        lda #>JIFFY_CYCLES
        sta CIA1_TIMER_A+1
        lda #$81
        sta CIA1_INTERRUPT
        lda #$11
        sta CIA1_CONTROL_A
        rts

; Forgets every open file, as BASIC's CLR does, and the channels go back to the keyboard and
; the screen.
clall:
        lda #0
        sta OPEN_FILES
clrchn:
        lda #0
        sta DFLTN
        lda #3
        sta DFLTO
        rts

; The files of the table at $0259 (logical numbers), $0263 (devices) and $026D (secondary
; addresses), as the C64 keeps them. Only the keyboard (0) and the screen (3) answer here:
; this kernal reaches no other device (drive 8 serves LOAD and SAVE only).
open:
        ldx LOGICAL_FILE
        bne @numbered
        lda #ERROR_NOT_INPUT    ; file 0 cannot be opened
        sec
        rts
@numbered:
        jsr find_file
        bne @new
        lda #ERROR_FILE_OPEN
        sec
        rts
@new:   ldx OPEN_FILES
        cpx #FILE_PLACES
        bcc @room
        lda #ERROR_TOO_MANY_FILES
        rts                     ; C is set
@room:  lda DEVICE
        beq @device
        cmp #3
        beq @device
        lda #$80                ; the device did not answer
        sta STATUS
        lda #ERROR_DEVICE_NOT_PRESENT
        sec
        rts
@device:
        inc OPEN_FILES
        sta FILE_DEVICES,x
        lda LOGICAL_FILE
        sta FILE_NUMBERS,x
        lda SECONDARY
        sta FILE_SECONDARIES,x
        clc
        rts

; A: the logical file. A file that is not open is no fault.
close:
        tax
        jsr find_file
        bne @done
        dec OPEN_FILES
        ldx OPEN_FILES          ; the last entry takes the freed place
        lda FILE_NUMBERS,x
        sta FILE_NUMBERS,y
        lda FILE_DEVICES,x
        sta FILE_DEVICES,y
        lda FILE_SECONDARIES,x
        sta FILE_SECONDARIES,y
@done:  clc
        rts

; X: the logical file; input comes from its device.
chkin:
        jsr find_file
        bne not_open
        lda FILE_DEVICES,y
        sta DFLTN
        clc
        rts

; X: the logical file; output goes to its device. The keyboard takes none.
chkout:
        jsr find_file
        bne not_open
        lda FILE_DEVICES,y
        bne @output
        lda #ERROR_NOT_OUTPUT
        sec
        rts
@output:
        sta DFLTO
        clc
        rts

not_open:
        lda #ERROR_FILE_NOT_OPEN
        sec
        rts

; Z set and Y at the table entry when logical file X is open.
find_file:
        ldy OPEN_FILES
@next:  dey
        bmi @none
        txa
        cmp FILE_NUMBERS,y
        bne @next
        rts
@none:  lda #1                  ; Z clear
        rts

; GETIN: a key from the keyboard, else the next character of the input device.
getin:
        lda DFLTN
        bne @device
        jmp read_key
@device:
        jmp chrin

screen_size:
        ldx #SCREEN_COLUMNS
        ldy #SCREEN_ROWS
        rts

; SYS 57344: the monitor on a cleared screen; its X command returns to the caller.
monitor_enter:
        tsx
        stx MONITOR_STACK
        jsr clear_screen
        jmp monitor_cold

command_exit:
        ldx MONITOR_STACK
        txs
        lda #0
        sta CHRIN_ACTIVE
        ldx BASIC_TEXT_POINTER+1        ; a direct SYS: the monitor's lines took its buffer,
        cpx #>LINE_BUFFER               ; so BASIC's line ends there
        bne @back
        tay
        sta (BASIC_TEXT_POINTER),y
@back:  rts

; The IRQ (the hardware model's CIA 1 timer A, 60 a second) through IRQ_VECTOR, the
; registers pushed: one jiffy, the cursor's blink, a newly pressed key into KEY_BUFFER,
; the timer acknowledged. At the C64's addresses, so that a program's own IRQ routine can
; end with JMP $EA31, $EA7E or $EA81 as on the C64.
        .segment "IRQ_SERVICE_CODE"     ; $EA31
irq_service:
        jsr udtim
        jsr blink_cursor
        jsr scan_keyboard
        jmp irq_acknowledge

; A = low, X = middle, Y = high byte of the jiffy clock.
rdtim:
        sei
        lda TIME+2
        ldx TIME+1
        ldy TIME
        cli
        rts

settim:
        sei
        sta TIME+2
        stx TIME+1
        sty TIME
        cli
        rts

; One jiffy more; after 24 hours (5,184,000 jiffies) the clock starts again at 0.
udtim:
        inc TIME+2
        bne @check
        inc TIME+1
        bne @check
        inc TIME
@check: lda TIME
        cmp #$4F
        bne @done
        lda TIME+1
        cmp #$1A
        bne @done
        lda TIME+2
        cmp #$01
        bne @done
        lda #0
        sta TIME
        sta TIME+1
        sta TIME+2
@done:  rts

        .segment "IRQ_RETURN_CODE"      ; $EA7E
irq_acknowledge:
        lda CIA1_INTERRUPT
        pla                     ; $EA81: the registers back, and return
        tay
        pla
        tax
        pla
        rti

        .segment "MONITOR_JUMP_CODE"    ; $E000
        jmp monitor_enter

        .segment "IO_JUMP_CODE"         ; $FFC0
        jmp open
        jmp close
        jmp chkin
        jmp chkout
        jmp clrchn
        jmp chrin

        .segment "CLOCK_JUMP_CODE"      ; $FFDB
        jmp settim
        jmp rdtim
        jmp stop_key

        .segment "MORE_JUMP_CODE"       ; $FFE7
        jmp clall
        jmp udtim
        jmp screen_size
        jmp plot
