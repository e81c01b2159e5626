; Tamo Emu monitor, in the basic image ($A000-$BFFF): reads one command per line.
;   M aaaa [bbbb]    memory as hex bytes and screen codes, 8 per line (default 8 lines)
;   : aaaa bb ...    stores bytes
;   F aaaa bbbb cc   fills aaaa-bbbb with cc
;   G aaaa           calls aaaa; its RTS comes back here
;   R                registers as the last G returned
;   L "NAME"         loads a program from drive 8 to its own address
;   S "NAME" aaaa bbbb  saves aaaa-bbbb to drive 8
;   C                clears the screen
;   H or ?           lists the commands
;   X                returns to BASIC (the monitor is entered with SYS 57344)
        .setcpu "6502"
        .include "memory_map.inc"

        .import clear_screen, print_char, put_code, print_text, new_line, edit_line
        .import command_load, command_save, command_exit
        .export monitor_cold
        .export peek_char, skip_blanks, expect_end, read_start, read_end, report_error

        .segment "MONITOR_CODE"

monitor_cold:
        lda #<banner
        ldy #>banner
        jsr print_text
monitor_loop:
        jsr print_prompt
        jsr edit_line
        jsr run_command
        jmp monitor_loop

print_prompt:
        lda CURSOR_COLUMN
        beq @fresh_row
        jsr new_line
@fresh_row:
        lda #<prompt
        ldy #>prompt
        jmp print_text

; Skips blanks and prompt characters, then runs the command named by the next character.
run_command:
        lda #0
        sta PARSE_POSITION
@skip:  jsr peek_char
        beq @empty
        cmp #' '
        beq @skip_one
        cmp #'>'
        bne @command
@skip_one:
        inc PARSE_POSITION
        jmp @skip
@command:
        inc PARSE_POSITION
        ldx #COMMAND_COUNT-1
@find:  cmp command_keys,x
        beq @found
        dex
        bpl @find
        jmp report_error
@found: lda command_low,x
        sta JUMP_POINTER
        lda command_high,x
        sta JUMP_POINTER+1
        jmp (JUMP_POINTER)
@empty: rts

report_error:
        lda #<error_text
        ldy #>error_text
        jmp print_text

command_memory:
        jsr read_start
        bcs @error
        jsr skip_blanks
        bne @given_end
        lda MONITOR_ADDRESS     ; eight lines, but not past $FFFF
        clc
        adc #63
        sta MONITOR_END
        lda MONITOR_ADDRESS+1
        adc #0
        sta MONITOR_END+1
        bcc @show
        lda #$FF
        sta MONITOR_END
        sta MONITOR_END+1
        bne @show
@given_end:
        jsr read_end
        bcs @error
        jsr expect_end
        bcs @error
@show:  jsr show_memory_line
        lda MONITOR_ADDRESS
        clc
        adc #8
        sta MONITOR_ADDRESS
        bcc @more
        inc MONITOR_ADDRESS+1
        beq @done               ; passed $FFFF
@more:  jsr start_after_end
        bcc @show
@done:  rts
@error: jmp report_error

command_store:
        jsr read_start
        bcs @error
        jsr skip_blanks
        beq @error
@next:  jsr read_byte
        bcs @error
        ldy #0
        lda HEX_VALUE
        sta (MONITOR_ADDRESS),y
        inc MONITOR_ADDRESS
        bne @step
        inc MONITOR_ADDRESS+1
@step:  jsr skip_blanks
        bne @next
        rts
@error: jmp report_error

command_fill:
        jsr read_start
        bcs @error
        jsr read_end
        bcs @error
        jsr read_byte
        bcs @error
        lda HEX_VALUE
        sta FILL_VALUE
        jsr expect_end
        bcs @error
        ldy #0
@store: lda FILL_VALUE
        sta (MONITOR_ADDRESS),y
        lda MONITOR_ADDRESS
        cmp MONITOR_END
        bne @step
        lda MONITOR_ADDRESS+1
        cmp MONITOR_END+1
        beq @done
@step:  inc MONITOR_ADDRESS
        bne @store
        inc MONITOR_ADDRESS+1
        jmp @store
@done:  rts
@error: jmp report_error

command_go:
        jsr read_start
        bcs @error
        jsr expect_end
        bcs @error
        jsr @call
        php
        sta SAVED_A
        stx SAVED_X
        sty SAVED_Y
        pla
        sta SAVED_STATUS
        tsx
        stx SAVED_SP
        cld
        rts
@call:  jmp (MONITOR_ADDRESS)
@error: jmp report_error

command_registers:
        jsr expect_end
        bcs @error
        ldx #0
@next:  lda register_label_low,x
        ldy register_label_high,x
        jsr print_text
        ldy register_offsets,x
        lda SAVED_A,y
        jsr print_hex_byte
        inx
        cpx #REGISTER_COUNT
        bne @next
        jmp new_line
@error: jmp report_error

command_clear:
        jsr expect_end
        bcs @error
        jmp clear_screen
@error: jmp report_error

command_help:
        jsr expect_end
        bcs @error
        lda #<help_text
        ldy #>help_text
        jmp print_text
@error: jmp report_error

; `aaaa  bb bb bb bb bb bb bb bb  cccccccc` for the 8 bytes at MONITOR_ADDRESS.
show_memory_line:
        lda MONITOR_ADDRESS+1
        jsr print_hex_byte
        lda MONITOR_ADDRESS
        jsr print_hex_byte
        lda #' '
        jsr print_char
        ldy #0
@byte:  jsr print_char          ; a blank before each byte
        lda (MONITOR_ADDRESS),y
        jsr print_hex_byte
        lda #' '
        iny
        cpy #8
        bne @byte
        jsr print_char
        jsr print_char
        ldy #0
@code:  lda (MONITOR_ADDRESS),y
        jsr put_code
        iny
        cpy #8
        bne @code
        jmp new_line

; Two hex digits. Keeps X and Y.
print_hex_byte:
        pha
        lsr a
        lsr a
        lsr a
        lsr a
        jsr print_hex_digit
        pla
        and #$0F
print_hex_digit:
        cmp #10
        bcc @decimal
        adc #6                  ; C is set: 10-15 become 'A'-'F'
@decimal:
        adc #'0'
        jmp print_char

; --- reading the command line; each reader returns C set on a malformed line ---

; The next character, not taken; Z set at the end of the line.
peek_char:
        ldx PARSE_POSITION
        lda LINE_BUFFER,x
        rts

; Skips blanks; returns the next character, Z set at the end of the line.
skip_blanks:
        jsr peek_char
        cmp #' '
        bne @done
        inc PARSE_POSITION
        jmp skip_blanks
@done:  cmp #0
        rts

; C clear when nothing but blanks is left.
expect_end:
        jsr skip_blanks
        clc
        beq @done
        sec
@done:  rts

; A number of 1-4 hex digits into HEX_VALUE, ended by a blank or the end of the line.
read_hex:
        jsr skip_blanks
        lda #0
        sta HEX_VALUE
        sta HEX_VALUE+1
        sta HEX_DIGITS
@digit: jsr peek_char
        jsr hex_digit_value
        bcs @ended
        ldy #4
@shift: asl HEX_VALUE
        rol HEX_VALUE+1
        dey
        bne @shift
        ora HEX_VALUE
        sta HEX_VALUE
        inc PARSE_POSITION
        inc HEX_DIGITS
        lda HEX_DIGITS
        cmp #5
        bcc @digit
        rts                     ; a fifth digit: C is set
@ended: lda HEX_DIGITS
        beq @bad
        jsr peek_char
        beq @good
        cmp #' '
        beq @good
@bad:   sec
        rts
@good:  clc
        rts

; A number of 1-2 hex digits.
read_byte:
        jsr read_hex
        bcs @done
        lda HEX_DIGITS
        cmp #3
@done:  rts

read_start:
        jsr read_hex
        bcs @done
        lda HEX_VALUE
        sta MONITOR_ADDRESS
        lda HEX_VALUE+1
        sta MONITOR_ADDRESS+1
@done:  rts

; The last address of a range; C set too when it lies before the start.
read_end:
        jsr read_hex
        bcs @done
        lda HEX_VALUE
        sta MONITOR_END
        lda HEX_VALUE+1
        sta MONITOR_END+1
        jmp start_after_end
@done:  rts

; C set when MONITOR_ADDRESS lies beyond MONITOR_END.
start_after_end:
        lda MONITOR_END
        cmp MONITOR_ADDRESS
        lda MONITOR_END+1
        sbc MONITOR_ADDRESS+1
        bcc @after
        clc
        rts
@after: sec
        rts

; The value 0-15 of the hex digit in A with C clear, or C set for any other character.
hex_digit_value:
        cmp #'0'
        bcc @other
        cmp #'9'+1
        bcc @decimal
        cmp #'A'
        bcc @other
        cmp #'F'+1
        bcs @other
        sbc #'A'-11             ; C is clear: subtracts one more
        clc
        rts
@decimal:
        sbc #'0'-1              ; C is clear: subtracts one more
        clc
        rts
@other: sec
        rts

        .segment "MONITOR_DATA"

banner:
        .byte "TAMO EMU MONITOR", KEY_RETURN
        .byte "H OR ? LISTS THE COMMANDS", KEY_RETURN, KEY_RETURN, 0
prompt:
        .byte "> ", 0
error_text:
        .byte "?", KEY_RETURN, 0
help_text:
        .byte "M AAAA [BBBB]   SHOW MEMORY", KEY_RETURN
        .byte ": AAAA BB ...   STORE BYTES", KEY_RETURN
        .byte "F AAAA BBBB CC  FILL MEMORY", KEY_RETURN
        .byte "G AAAA          CALL CODE UNTIL RTS", KEY_RETURN
        .byte "R               REGISTERS AFTER G", KEY_RETURN
        .byte "L ", '"', "NAME", '"', "        LOAD FROM DRIVE 8", KEY_RETURN
        .byte "S ", '"', "NAME", '"', " AAAA BBBB  SAVE TO DRIVE 8", KEY_RETURN
        .byte "C               CLEAR THE SCREEN", KEY_RETURN
        .byte "H OR ?          THIS LIST", KEY_RETURN
        .byte "X               BACK TO BASIC", KEY_RETURN, 0

command_keys:
        .byte "M:FGRCH?LSX"
COMMAND_COUNT = * - command_keys
command_low:
        .lobytes command_memory, command_store, command_fill, command_go
        .lobytes command_registers, command_clear, command_help, command_help
        .lobytes command_load, command_save, command_exit
command_high:
        .hibytes command_memory, command_store, command_fill, command_go
        .hibytes command_registers, command_clear, command_help, command_help
        .hibytes command_load, command_save, command_exit

register_labels:
label_a:  .byte "A=", 0
label_x:  .byte " X=", 0
label_y:  .byte " Y=", 0
label_sp: .byte " SP=", 0
label_p:  .byte " P=", 0
register_label_low:
        .lobytes label_a, label_x, label_y, label_sp, label_p
register_label_high:
        .hibytes label_a, label_x, label_y, label_sp, label_p
REGISTER_COUNT = * - register_label_high
register_offsets:
        .byte 0, SAVED_X-SAVED_A, SAVED_Y-SAVED_A, SAVED_SP-SAVED_A, SAVED_STATUS-SAVED_A
