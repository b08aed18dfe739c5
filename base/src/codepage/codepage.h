// The native converter layer of the code-page converters: fourteen ISO-8859 single-byte
// code pages, GB 2312 (EUC-CN) and Big5 (code page 950), selected by a numeric key. Decoding
// substitutes U+FFFD for unassigned bytes and cells, encoding '?' for unmappable characters;
// neither ever writes beyond the room it is given.
#pragma once

#include <cstdint>

extern "C" {
// Keys of the double-byte code pages.
enum : int32_t { kCodePageGb2312 = 20936, kCodePageBig5 = 950 };

// 1 when the key names a code page of this layer, else 0.
int32_t codepage_isKnown(int32_t key);
// Decodes up to len bytes into at most room chars; *consumed receives the bytes used (a
// double-byte lead at the very end is left unconsumed). Returns the chars stored (0 for an
// unknown key).
int32_t codepage_decode(int32_t key, const uint8_t* src, int32_t len, uint16_t* dst, int32_t room,
                        int32_t* consumed);
// Encodes up to len chars into at most room bytes (a char whose bytes do not fit ends the
// conversion). Returns the bytes stored (0 for an unknown key).
int32_t codepage_encode(int32_t key, const uint16_t* src, int32_t len, uint8_t* dst, int32_t room);
}
