; Tamo Emu kernal: reset, frame interrupt, entry points and vectors ($E000-$FFFF).
        .setcpu "6502"
        .include "memory_map.inc"

        .import clear_screen, print_char, read_key, take_keys, flip_cursor_cell
        .import monitor_cold
        .import basic_cold, frame_clock, irq_entry, cia_timer_setup, clall, getin
        .import hardware_init, hardware_interrupt, hardware_nmi, restor
        .export reset, frame_interrupt, interrupt_body

        .segment "KERNAL_ID"
        .byte "TAMO EMU KERNAL", 0

; Any value but $5C, $81 and $B3: the window reads this byte to name the revision.
        .segment "REVISION"
        .byte $00

        .segment "RESET_CODE"
reset:
        sei
        cld
        clv
        ldx #$FF
        txs
        lda #<frame_interrupt
        sta INTERRUPT_VECTOR
        lda #>frame_interrupt
        sta INTERRUPT_VECTOR+1
        lda #>SCREEN
        sta SCREEN_PAGE
        lda #KEY_BUFFER_PLACES
        sta KEY_BUFFER_SIZE
        lda #0
        sta KEY_COUNT           ; drops keys typed before the reset, the reset key too
        sta KEY_QUEUE_HEAD
        sta KEY_QUEUE_TAIL
        sta CURSOR_SHOWN
        sta REVERSE_MODE
        sta QUOTE_MODE
        sta FRAME_COUNT
        sta $A0                 ; the jiffy clock
        sta $A1
        sta $A2
        sta $A4
        sta $0349               ; no line being read
        sta $90                 ; ST
        lda #1
        sta BLINK_OFF
        lda #14                 ; light blue
        sta BORDER_COLOUR
        sta CURRENT_COLOUR      ; the text's, set before clear_screen colours the cells
        lda #6                  ; blue
        sta BACKGROUND_COLOUR
        jsr hardware_init
        jsr clear_screen
        jsr restor
        jsr clall
        jsr cia_timer_setup
        cli
        jmp basic_cold

; Entered through INTERRUPT_VECTOR at every frame end while I is clear: the machine has
; just put the keys typed during the frame into KEY_BUFFER, and no key arrives before the
; next frame end, so the keys are taken here, where nothing can race with the machine.
        .segment "INTERRUPT_CODE"
frame_interrupt:
        pha
        txa
        pha
        tya
        pha
        jsr frame_clock
interrupt_body:
        inc FRAME_COUNT
        jsr take_keys
        lda BLINK_OFF
        bne @done
        dec BLINK_COUNT
        bne @done
        lda #CURSOR_BLINK_FRAMES
        sta BLINK_COUNT
        jsr flip_cursor_cell
        lda CURSOR_SHOWN
        eor #1
        sta CURSOR_SHOWN
@done:
        pla
        tay
        pla
        tax
        pla
        rti

; Entry points at the stock addresses, for programs started with G.
        .segment "PRINT_JUMP_CODE"     ; $FFD2: print the character in A
        jmp print_char
        .segment "KEY_JUMP_CODE"       ; $FFE4: next key in A, 0 when none
        jmp getin

        .segment "VECTORS"
        .word hardware_nmi              ; NMI: through $0318, the frame interrupt's vector
        .word reset                     ; RESET
        .word hardware_interrupt        ; IRQ: CIA 1's timer in the hardware model
