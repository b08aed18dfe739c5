@ Rows of the class image's layout table in their assembly form, assembled into words so the
@ test can compare them with the runtime's C++ table.
#include "classimage_layout.inc"
        .section .rodata
        .p2align 2
        .global zelk_test_asm_layout
zelk_test_asm_layout:
        .word OBJ_DISPATCH, OBJ_LOCK, ARRAY_DATA, CLASS_NUMBER, CLASS_MEMBERS, DT_REF_FIELDS
        .word DT_SLOTS, MEMBER_SIZE, STRING_NEXT, STRING_SIZE, HDR_CLASS_TABLE, HDR_STACK_MAP_ROOT
        .word SMT_ENTRIES, NCR_AREA_LR, FRAME_CALLER_FP
        .section .note.GNU-stack,"",%progbits
