// Emits, as ".equ" lines of the compiler's assembly output, every layout offset and record
// size that the ARM assembly uses: the shared layout table and the runtime's own records. The
// build compiles this file with -S and keeps the lines as asm_offsets.inc, so no offset is
// typed twice by hand.
#include <cstddef>

#include "exceptions.h"
#include "layout.h"
#include "nativebridge.h"

#define ZELK_ASM_EQU(name, value) asm volatile(".equ " #name ", %c0" ::"i"(value))
#define ZELK_LAYOUT_EQU(name, value) ZELK_ASM_EQU(name, value);

/// Never called: its body exists for its assembly.
void zelkEmitAssemblyOffsets() {
  ZELK_LAYOUT_TABLE(ZELK_LAYOUT_EQU)
  ZELK_ASM_EQU(CATCHER_RESULT, offsetof(zelk::NativeCatcher, result));
  ZELK_ASM_EQU(RESUME_PC, offsetof(zelk::ResumeState, pc));
  ZELK_ASM_EQU(RESUME_R0, offsetof(zelk::ResumeState, r0));
  ZELK_ASM_EQU(RESUME_SL, offsetof(zelk::ResumeState, sl));
  ZELK_ASM_EQU(STUB_SAVED_BYTES, 4 * zelk::kStubSavedWords);
  ZELK_ASM_EQU(STUB_FRAME_WORD, zelk::kStubFrameWord);
}
