; Tamo Emu BASIC: statements and functions still to come.
        .setcpu "6502"
        .import error_syntax
        .export stmt_input_file, stmt_print_file, stmt_cmd, stmt_open, stmt_close

        .segment "BASIC_CODE"
stmt_input_file:
stmt_print_file:
stmt_cmd:
stmt_open:
stmt_close:
        jmp error_syntax
