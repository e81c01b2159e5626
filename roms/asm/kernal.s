; Tamo Emu kernal: reset, frame interrupt, entry points and vectors ($E000-$FFFF).
        .setcpu "6502"
        .include "memory_map.inc"

        .import print_char, flip_cursor_cell, screen_init, stop_column_held
        .import init_file_vectors, clrchn
        .import basic_cold, frame_clock, irq_service, cia_timer_setup, clall, getin
        .import hardware_init, hardware_interrupt
        .export reset, frame_interrupt, blink_cursor, warm_start

BASIC_WARM_START = $A002        ; BASIC's warm start, as on the C64

MEMORY_BOUNDS   = $0281
PORT_DATA       = $01           ; the processor port's data: bit 4 the cassette sense line
CHRIN_ACTIVE    = $D0           ; not 0 while CHRIN hands out a line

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
        lda #0
        sta FRAME_COUNT
        sta $A0                 ; the jiffy clock
        sta $A1
        sta $A2
        sta $A4
        sta $90                 ; ST
        jsr start_kernal
        jsr clall
        cli
        jmp basic_cold

; What reset, RUN/STOP+RESTORE and BRK share, as the C64's KERNAL does them: the RAM
; vectors, the chips, the memory bounds, the keyboard buffer emptied and the screen editor
; started on a cleared screen.
start_kernal:
        jsr restor
        ldx #MEMORY_BOUND_BYTES-1
@bound: lda memory_bounds,x
        sta MEMORY_BOUNDS,x
        dex
        bpl @bound
        lda #>SCREEN
        sta SCREEN_PAGE
        lda #KEY_BUFFER_PLACES
        sta KEY_BUFFER_SIZE
        lda #0
        sta KEY_COUNT           ; drops keys typed before, the reset key too
        sta CHRIN_ACTIVE        ; no line being read
        jsr hardware_init
        ; the hardware model's processor port reads the cassette sense line (high) where
        ; the designed machine's plain cell gives back the 0 written
        lda #$27
        sta PORT_DATA
        lda PORT_DATA
        and #$10
        beq @designed
        lda #$C0
@designed:
        sta NMI_ENTERED
        lda #$37
        sta PORT_DATA
        jsr clrchn
        jsr cia_timer_setup
        jmp screen_init

; RESTOR ($FF8A): the RAM vectors $0314-$0319 and the file vectors at their defaults.
restor:
        ldx #VECTOR_BYTES-1
@vector:
        lda ram_vectors,x
        sta IRQ_VECTOR,x
        dex
        bpl @vector
        jmp init_file_vectors

; Through BREAK_VECTOR (a BRK), and from the NMI with RUN/STOP held: the KERNAL starts
; again and BASIC makes its warm start, the program and its variables kept.
warm_start:
        sei
        cld
        ldx #$FF
        txs
        jsr start_kernal
        cli
        jmp (BASIC_WARM_START)

; Entered through INTERRUPT_VECTOR at every frame end while I is clear: the machine has
; just put the keys typed during the frame into KEY_BUFFER, and no key arrives before the
; next frame end, so the keys are taken here, where nothing can race with the machine.
        .segment "INTERRUPT_CODE"
; The NMI comes here too, through nmi_entry: with RUN/STOP held it makes the warm start,
; else it returns (the C64's RESTORE alone does nothing more).
frame_interrupt:
        pha
        txa
        pha
        tya
        pha
        bit NMI_ENTERED
        bpl @frame
        bvs @nmi                ; the hardware model: the mark stays
        lda #0
        sta NMI_ENTERED
@nmi:   jsr stop_column_held
        bne interrupt_done
        jmp warm_start
@frame: jsr frame_clock
        jsr blink_cursor
interrupt_done:
        pla
        tay
        pla
        tax
        pla
        rti

; One frame or jiffy more for the cursor, which flips every CURSOR_BLINK_FRAMES of them
; while the editor waits for a key.
blink_cursor:
        inc FRAME_COUNT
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
@done:  rts

; The processor's NMI (RESTORE, CIA 2), which continues through INTERRUPT_VECTOR in the
; C64's cycles: handlers timed from the interrupt find their first instruction as there.
nmi_entry:
        sei
        jmp (INTERRUPT_VECTOR)

; Entry points at the stock addresses, for programs started with G.
        .segment "PRINT_JUMP_CODE"     ; $FFD2: print the character in A
        jmp print_char
        .segment "KEY_JUMP_CODE"       ; $FFE4: next key in A, 0 when none
        jmp getin

        .segment "RESTOR_JUMP_CODE"     ; $FF8A
        jmp restor

        .segment "RESET_DATA"
; The C64's RAM vectors $0314-$0319 as reset and the warm start leave them.
ram_vectors:
        .word irq_service, warm_start, frame_interrupt
VECTOR_BYTES = * - ram_vectors
; Memory start and end for the KERNAL's MEMBOT and MEMTOP at $0281-$0284, as the C64's.
memory_bounds:
        .word $0800, $A000
MEMORY_BOUND_BYTES = * - memory_bounds

        .segment "VECTORS"
        .word nmi_entry                 ; NMI
        .word reset                     ; RESET
        .word hardware_interrupt        ; IRQ: CIA 1's timer in the hardware model
