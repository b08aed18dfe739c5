# Keeps the ".equ" lines of the compiler's assembly output (IN) as the include file OUT.
file(STRINGS "${IN}" lines REGEX "^[ \t]*\\.equ[ \t]")
set(text "@ Generated from asm_offsets.cpp: layout offsets for the ARM assembly.\n")
foreach(line ${lines})
  string(STRIP "${line}" line)
  string(APPEND text "${line}\n")
endforeach()
file(WRITE "${OUT}" "${text}")
