@ The code-page fixtures of the in-VM suite (CodePageTest), embedded as they were generated
@ from the host's codecs: the converter expectations and the installer's JADs with their text.
        .section .rodata
        .p2align 2
        .global zelk_codepageExpect
        .global zelk_codepageExpectEnd
zelk_codepageExpect:
        .incbin ZELK_CODEPAGE_EXPECT_FILE
zelk_codepageExpectEnd:
        .p2align 2
        .global zelk_codepageJads
        .global zelk_codepageJadsEnd
zelk_codepageJads:
        .incbin ZELK_CODEPAGE_JADS_FILE
zelk_codepageJadsEnd:
        .section .note.GNU-stack,"",%progbits
