; Tamo Emu kernal: the screen editor, text output and the keyboard queue.
        .setcpu "6502"
        .include "memory_map.inc"

        .export clear_screen, print_char, put_code, print_text, new_line
        .export edit_line, read_key, flip_cursor_cell, set_row_pointer, screen_init

        .segment "KERNAL_CODE"

; The next key in A, or 0 when none is waiting; changes X. As the C64's KERNAL does, the
; first key is taken from $0277 and the rest move down one place, with interrupts off, so
; no key arrives in the middle. The cursor's blink stops before a key is taken, so an
; empty buffer with the cursor blinking means the editor is waiting for a key.
read_key:
        lda KEY_COUNT
        beq @none
        cmp #KEY_BUFFER_PLACES+1
        bcs @bad_count
        sei
        lda #1
        sta BLINK_OFF
        lda KEY_BUFFER
        pha
        ldx #0
@shift: lda KEY_BUFFER+1,x
        sta KEY_BUFFER,x
        inx
        cpx KEY_COUNT
        bcc @shift
        dec KEY_COUNT
        pla
        cli
        rts
@bad_count:
        lda #0
        sta KEY_COUNT
@none:  rts

; Lets the user edit the screen until Return; then copies the cursor's line (one row,
; or two when typing ran on into the next) into LINE_BUFFER and moves to a fresh row
; below it.
edit_line:
        jsr cursor_on
@wait:  jsr read_key
        beq @wait
        pha
        jsr cursor_off
        pla
        cmp #KEY_RETURN
        beq @return
        jsr do_char
        jmp edit_line
@return:
        ldx CURSOR_ROW
        lda ROW_CONTINUES,x
        beq @first_row
        dec CURSOR_ROW
        jsr set_row_pointer
@first_row:
        ldx #0
        stx QUOTE_MODE          ; counted again as the line is read
        jsr copy_row
        ldy CURSOR_ROW
        lda ROW_CONTINUES+1,y
        beq @ended
        inc CURSOR_ROW
        jsr set_row_pointer
        jsr copy_row
@ended: lda #0
        sta LINE_BUFFER,x
        jmp new_line

; Shows the cursor at once, then lets the frame interrupt blink it.
cursor_on:
        jsr flip_cursor_cell
        lda #1
        sta CURSOR_SHOWN
        lda #CURSOR_BLINK_FRAMES
        sta BLINK_COUNT
        lda #0
        sta BLINK_OFF
        rts

; Stops the blinking first, so the interrupt cannot flip the cell back afterwards.
cursor_off:
        lda #1
        sta BLINK_OFF
        lda CURSOR_SHOWN
        beq @done
        jsr flip_cursor_cell
        lda #0
        sta CURSOR_SHOWN
@done:  rts

; The cursor shows in the current colour; its cell gets its own colour back when it goes.
; Called before CURSOR_SHOWN changes.
flip_cursor_cell:
        ldy CURSOR_COLUMN
        lda (ROW_POINTER),y
        eor #$80
        sta (ROW_POINTER),y
        lda CURSOR_SHOWN
        bne @restore
        lda (COLOUR_POINTER),y
        sta CURSOR_COLOUR
        lda CURRENT_COLOUR
        sta (COLOUR_POINTER),y
        rts
@restore:
        lda CURSOR_COLOUR
        sta (COLOUR_POINTER),y
        rts

; Appends the cursor's row to LINE_BUFFER from X on, as key codes: screen codes 0-31
; become 64-95, 32-63 stay, the graphics 64-95 become 192-223 and 96-127 become 160-191
; (a shifted space reads back as 160), which no command reads. Inside quotes a reversed
; 0-31 or 64-95 is the control code 0-31 or 128-159 it shows; else reverse is ignored.
copy_row:
        ldy #0
@copy:  lda (ROW_POINTER),y
        cmp #'"'
        bne @not_quote
        pha
        lda QUOTE_MODE
        eor #$80
        sta QUOTE_MODE
        pla
@not_quote:
        cmp #$80
        bcc @plain
        bit QUOTE_MODE
        bpl @plain
        cmp #$A0
        bcc @control_low
        cmp #$C0
        bcc @plain
        cmp #$E0
        bcs @plain
        eor #$40                ; $C0-$DF: 128-159
        bne @store
@control_low:
        and #$7F                ; $80-$9F: 0-31
        bpl @store
@plain: and #$7F
        cmp #32
        bcs @not_letter
        ora #64
        bne @store
@not_letter:
        cmp #64
        bcc @store
        ora #$80
        cmp #224
        bcc @store
        eor #$40
@store: sta LINE_BUFFER,x
        inx
        iny
        cpy #SCREEN_COLUMNS
        bne @copy
        rts

; Keeps X and Y while a routine that changes them handles A; A is kept as well.
.macro keeping_xy routine
        sta PRINT_SAVE
        txa
        pha
        tya
        pha
        lda PRINT_SAVE
        jsr routine
        pla
        tay
        pla
        tax
        lda PRINT_SAVE
        rts
.endmacro

; Prints the key code in A: a printable character at the cursor, or a control key's
; action. Keeps A, X and Y.
print_char:
        keeping_xy do_char

; Puts the screen code in A at the cursor as it is and moves on. Keeps A, X and Y.
put_code:
        keeping_xy store_code

; Prints the zero-terminated text at A (low) / Y (high). Keeps X.
print_text:
        sta TEXT_POINTER
        sty TEXT_POINTER+1
        ldy #0
@next:  lda (TEXT_POINTER),y
        beq @done
        jsr print_char
        iny
        bne @next
        inc TEXT_POINTER+1
        jmp @next
@done:  rts

; A colour code sets the colour of what is printed next; any other control key acts.
do_control:
        cpx #COLOUR_CODE_COUNT
        bcc @colour
        lda control_low-COLOUR_CODE_COUNT,x
        sta JUMP_POINTER
        lda control_high-COLOUR_CODE_COUNT,x
        sta JUMP_POINTER+1
        jmp (JUMP_POINTER)
@colour:
        stx CURRENT_COLOUR
no_char:
        rts

; Codes 0-31 and 128-159 without an action print nothing; each other block of 32 codes
; becomes screen codes by flipping bits, as the C64's editor maps them, reversed while
; reverse is on. Inside quotes only Return, Shift+Return and delete act: the other control
; codes show as reversed characters, so they can be typed into a string.
do_char:
        ldx INSERT_COUNT        ; into an opened place every code goes as a character
        bne @inserting
@not_inserting:
        ldx QUOTE_MODE
        beq @search
        cmp #KEY_DELETE
        beq @search
@inserting:
        cmp #KEY_RETURN
        beq @search
        cmp #KEY_SHIFT_RETURN
        beq @search
        cmp #KEY_INSERT
        bne @print
@search:
        ldx #CONTROL_KEY_COUNT-1
@find:  cmp control_keys,x
        beq do_control
        dex
        bpl @find
@print: cmp #255
        bne @not_pi
        lda #222                ; the same pi
@not_pi:
        sta PRINTED_CODE
        cmp #'"'
        bne @not_quote
        lda QUOTE_MODE
        eor #$80
        sta QUOTE_MODE
        lda #'"'
@not_quote:
        and #$60
        bne @shown
        lda QUOTE_MODE
        ora INSERT_COUNT
        beq no_char
@shown: lda INSERT_COUNT
        beq @code
        dec INSERT_COUNT
@code:  lda PRINTED_CODE
        lsr a
        lsr a
        lsr a
        lsr a
        lsr a
        tax
        lda screen_code_flips,x
        eor PRINTED_CODE
        ora REVERSE_MODE

; After the last column of a one-row line the text runs on into a blank row opened below
; it, which then continues this one; the rows below move down, as on the C64 (on the last
; row the screen scrolls up instead).
store_code:
        ldy CURSOR_COLUMN
        jsr put_cell
        cpy #SCREEN_COLUMNS-1
        bne @right
        ldx CURSOR_ROW
        lda ROW_CONTINUES,x
        ora ROW_CONTINUES+1,x
        bne @right              ; the line has its two rows already
        cpx #SCREEN_ROWS-1
        bcc @open
        jsr cursor_right        ; scrolls: the cursor's new row is blank
        ldx CURSOR_ROW
        lda #1
        sta ROW_CONTINUES,x
        rts
@open:  jsr open_row_below
@right: jmp cursor_right

cursor_right:
        inc CURSOR_COLUMN
        lda CURSOR_COLUMN
        cmp #SCREEN_COLUMNS
        bcc @done
        lda #0
        sta CURSOR_COLUMN
        jmp cursor_down
@done:  rts

cursor_left:
        lda CURSOR_COLUMN
        beq @wrap
        dec CURSOR_COLUMN
        rts
@wrap:  lda CURSOR_ROW
        beq @done
        lda #SCREEN_COLUMNS-1
        sta CURSOR_COLUMN
        dec CURSOR_ROW
        jmp set_row_pointer
@done:  rts

cursor_up:
        lda CURSOR_ROW
        beq @done
        dec CURSOR_ROW
        jmp set_row_pointer
@done:  rts

; Past the last row the screen scrolls up and the cursor stays on the last row.
cursor_down:
        inc CURSOR_ROW
        lda CURSOR_ROW
        cmp #SCREEN_ROWS
        bcc set_row_pointer
        lda #SCREEN_ROWS-1
        sta CURSOR_ROW
        jsr scroll_up
set_row_pointer:                ; and the colour pointer; changes A and Y only
        ldy CURSOR_ROW
        lda row_low,y
        sta ROW_POINTER
        sta COLOUR_POINTER
        lda row_high,y
        sta ROW_POINTER+1
        eor #>(SCREEN ^ COLOUR_RAM)     ; the screen's four pages map onto colour RAM's
        sta COLOUR_POINTER+1
        rts

; Screen code A at column Y of the cursor's row, in the current colour. Changes A.
put_cell:
        sta (ROW_POINTER),y
        lda CURRENT_COLOUR
        sta (COLOUR_POINTER),y
        rts

; Column 0 of the row that starts the next logical line, as it stands: nothing is cleared
; but a row the screen scrolls in.
new_line:                       ; and reverse, quotes and insertion off
        lda #0
        sta CURSOR_COLUMN
        sta REVERSE_MODE
        sta QUOTE_MODE
        sta INSERT_COUNT
        jsr cursor_down
        ldx CURSOR_ROW
        lda ROW_CONTINUES,x
        beq @done
        jmp cursor_down         ; past the second row of the cursor's line
@done:  rts


reverse_on:
        lda #$80
        bne set_reverse
reverse_off:
        lda #0
set_reverse:
        sta REVERSE_MODE
        rts

; Blanks every cell, in the current colour (all of colour RAM's 1 K takes it).
clear_screen:
        ldx #0
@fill:  lda #' '
        sta SCREEN,x
        sta SCREEN+$100,x
        sta SCREEN+$200,x
        sta SCREEN+SCREEN_COLUMNS*SCREEN_ROWS-$100,x
        lda CURRENT_COLOUR
        sta COLOUR_RAM,x
        sta COLOUR_RAM+$100,x
        sta COLOUR_RAM+$200,x
        sta COLOUR_RAM+$300,x
        inx
        bne @fill
        lda #0
        ldx #SCREEN_ROWS
@links: sta ROW_CONTINUES,x
        dex
        bpl @links
home:
        lda #0
        sta CURSOR_COLUMN
        sta CURSOR_ROW
        jmp set_row_pointer

; Copies `count` cells (1-256) to `first` from one row further down, in rising order,
; which is safe because the source lies above the target; their colour cells with them.
.macro copy_from_next_row first, count
        .local copy
        ldx #0
copy:   lda first+SCREEN_COLUMNS,x
        sta first,x
        lda first+SCREEN_COLUMNS+COLOUR_RAM-SCREEN,x
        sta first+COLOUR_RAM-SCREEN,x
        inx
        cpx #<(count)
        bne copy
.endmacro

        .segment "SCROLL_CODE"

; With the cursor on the last row: the screen moves up by the logical line at its top, one
; row or two as on the C64, and the rows it opens at the bottom are blank in the current
; colour. The cursor's row moves up with its text when two rows go.
scroll_up:
        jsr scroll_one_row
        lda ROW_CONTINUES
        beq @done               ; the top row starts a line of its own
        dec CURSOR_ROW
        jsr scroll_one_row
@done:  jmp set_row_pointer

scroll_one_row:
        copy_from_next_row SCREEN, 256
        copy_from_next_row SCREEN+$100, 256
        copy_from_next_row SCREEN+$200, 256
        copy_from_next_row SCREEN+$300, SCREEN_COLUMNS*(SCREEN_ROWS-1)-$300
        ldx #0
@links: lda ROW_CONTINUES+1,x
        sta ROW_CONTINUES,x
        inx
        cpx #SCREEN_ROWS-1
        bne @links
        lda #0
        sta ROW_CONTINUES+SCREEN_ROWS-1
        jsr point_line_at_row   ; X: the last row
        ldy #SCREEN_COLUMNS-1
@blank: lda #' '
        sta (LINE_CELLS),y
        lda CURRENT_COLOUR
        sta (LINE_COLOURS),y
        dey
        bpl @blank
        rts

        .segment "KERNAL_DATA"

row_low:
        .repeat SCREEN_ROWS, row
        .byte <(SCREEN + row*SCREEN_COLUMNS)
        .endrepeat
row_high:
        .repeat SCREEN_ROWS, row
        .byte >(SCREEN + row*SCREEN_COLUMNS)
        .endrepeat

; The colour codes, colour 0 first, then the other control keys.
control_keys:
        .byte 144, 5, 28, 159, 156, 30, 31, 158, 129, 149, 150, 151, 152, 153, 154, 155
COLOUR_CODE_COUNT = * - control_keys
        .byte KEY_RETURN, KEY_CLEAR, KEY_HOME, KEY_DOWN, KEY_UP, KEY_RIGHT, KEY_LEFT, KEY_DELETE
        .byte KEY_SHIFT_RETURN, KEY_REVERSE_ON, KEY_REVERSE_OFF, KEY_INSERT
        .byte KEY_LOWER_CASE, KEY_UPPER_CASE, KEY_LOCK_CASE, KEY_UNLOCK_CASE
CONTROL_KEY_COUNT = * - control_keys
control_low:
        .lobytes new_line, clear_screen, home, cursor_down, cursor_up, cursor_right, cursor_left, delete_left
        .lobytes new_line, reverse_on, reverse_off, insert_blank
        .lobytes lower_case, upper_case, lock_case, unlock_case
control_high:
        .hibytes new_line, clear_screen, home, cursor_down, cursor_up, cursor_right, cursor_left, delete_left
        .hibytes new_line, reverse_on, reverse_off, insert_blank
        .hibytes lower_case, upper_case, lock_case, unlock_case

; By code / 32: the bits that make a code of that block a screen code; the control codes
; become reversed characters.
screen_code_flips:
        .byte $80, $00, $40, $20, $40, $C0, $80, $80

        .segment "EDITOR_CODE"

; Moves the rows below the cursor's row down by one (the last row goes), and leaves the
; row under it blank in the current colour, continuing the cursor's row.
open_row_below:
        lda #SCREEN_ROWS-2
@row:   cmp CURSOR_ROW
        beq @opened
        pha
        tax
        jsr point_line_at_row
        ldy #SCREEN_COLUMNS-1
@cell:  lda (LINE_CELLS),y
        pha
        lda (LINE_COLOURS),y
        pha
        tya
        clc
        adc #SCREEN_COLUMNS
        tay
        pla
        sta (LINE_COLOURS),y
        pla
        sta (LINE_CELLS),y
        tya
        sec
        sbc #SCREEN_COLUMNS+1
        tay
        bpl @cell
        pla
        tax
        lda ROW_CONTINUES,x
        sta ROW_CONTINUES+1,x
        dex
        txa
        bne @row                ; row 0 is never below the cursor
@opened:
        tax
        lda #1
        sta ROW_CONTINUES+1,x
        jsr point_line_at_row
        ldy #2*SCREEN_COLUMNS-1
@blank: lda #' '
        sta (LINE_CELLS),y
        lda CURRENT_COLOUR
        sta (LINE_COLOURS),y
        dey
        cpy #SCREEN_COLUMNS
        bcs @blank
        rts

; LINE_CELLS and LINE_COLOURS at the start of row X. Changes A.
point_line_at_row:
        lda row_low,x
        sta LINE_CELLS
        sta LINE_COLOURS
        lda row_high,x
        sta LINE_CELLS+1
        eor #>(SCREEN ^ COLOUR_RAM)
        sta LINE_COLOURS+1
        rts

; LINE_CELLS and LINE_COLOURS at the first row of the cursor's logical line, LINE_LAST at
; its last place; Y = the cursor's place in it.
point_line_at_cursor:
        ldx CURSOR_ROW
        lda CURSOR_COLUMN
        ldy ROW_CONTINUES,x
        beq @first
        dex
        clc
        adc #SCREEN_COLUMNS
@first: tay
        jsr point_line_at_row
        lda ROW_CONTINUES+1,x   ; the 26th byte is 0 for the last row
        beq @one_row
        lda #2*SCREEN_COLUMNS-1
        bne @last
@one_row:
        lda #SCREEN_COLUMNS-1
@last:  sta LINE_LAST
        rts

; The character sets, as the C64's codes 14 and 142 switch them; 8 locks C=+Shift's switch
; and 9 frees it.
lower_case:
        lda VIC_POINTERS
        ora #2
        bne set_pointers
upper_case:
        lda VIC_POINTERS
        and #$FD
set_pointers:
        sta VIC_POINTERS
        rts
lock_case:
        lda #$80
        ora SHIFT_LOCK
        bne set_lock
unlock_case:
        lda #$7F
        and SHIFT_LOCK
set_lock:
        sta SHIFT_LOCK
        rts

; The editor as the C64's KERNAL starts it: light blue on blue, a cleared screen, reverse,
; quotes and insertion off, C=+Shift free to switch the character set.
screen_init:
        lda #0
        sta REVERSE_MODE
        sta QUOTE_MODE
        sta INSERT_COUNT
        sta CURSOR_SHOWN
        sta SHIFT_LOCK
        lda #1
        sta BLINK_OFF
        lda #14                 ; light blue
        sta BORDER_COLOUR
        sta CURRENT_COLOUR      ; the text's, set before clear_screen colours the cells
        lda #6                  ; blue
        sta BACKGROUND_COLOUR
        jmp clear_screen

; Deletes the character left of the cursor; the rest of the logical line moves left.
delete_left:
        jsr point_line_at_cursor
        tya
        beq @done               ; at the start of the line
        jsr cursor_left
        jsr point_line_at_cursor
@shift: cpy LINE_LAST
        beq @last
        iny
        lda (LINE_COLOURS),y
        tax
        lda (LINE_CELLS),y
        dey
        sta (LINE_CELLS),y
        txa
        sta (LINE_COLOURS),y
        iny
        bne @shift
@last:  lda #' '
        sta (LINE_CELLS),y
        lda CURRENT_COLOUR
        sta (LINE_COLOURS),y
@done:  rts

        .segment "EDITOR_MORE_CODE"     ; in the room after IOINIT, before the frame interrupt

; INST: the rest of the logical line moves right and a blank opens at the cursor, which
; stays; the next character typed goes into it as in quotes. A full one-row line first
; grows by a row (on the last row the screen scrolls up for it); a full two-row line takes
; nothing.
insert_blank:
        jsr point_line_at_cursor
        sty PRINTED_CODE        ; the cursor's place
        ldy LINE_LAST
        lda (LINE_CELLS),y
        cmp #' '
        beq @move
        cpy #SCREEN_COLUMNS-1
        bne @done               ; eighty characters
        ldx CURSOR_ROW
        cpx #SCREEN_ROWS-1
        bcc @open
        jsr scroll_up           ; on the last row the screen scrolls up to make room
        dec CURSOR_ROW
        jsr set_row_pointer
        ldx CURSOR_ROW
        lda #1
        sta ROW_CONTINUES+1,x
        bne @grown
@open:  jsr open_row_below
@grown:
        jsr point_line_at_cursor
        ldy LINE_LAST
@move:  cpy PRINTED_CODE
        beq @blank
        dey
        lda (LINE_CELLS),y
        tax
        lda (LINE_COLOURS),y
        iny
        sta (LINE_COLOURS),y
        txa
        sta (LINE_CELLS),y
        dey
        jmp @move
@blank: lda #' '
        sta (LINE_CELLS),y
        lda CURRENT_COLOUR
        sta (LINE_COLOURS),y
        inc INSERT_COUNT
@done:  rts
