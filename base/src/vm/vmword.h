// 32-bit addresses and word access for the runtime core. Every object, image record and heap
// chunk lives in the low 4 GB of the address space (all of it on the device; on a 64-bit host
// the low-memory arena of lowmemory.h provides it), so a reference is a 32-bit word and the
// same C++ runs on the device and on the host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelk {

// A 32-bit address of an object, record or word in the runtime's memory.
using Addr = uint32_t;

// The pointer for a 32-bit address.
template <typename T = uint32_t>
inline T* ptr(Addr a) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(a));
}

// The 32-bit address of a pointer that lies in low memory.
inline Addr addrOf(const void* p) {
  return static_cast<Addr>(reinterpret_cast<uintptr_t>(p));
}

// Reads the 32-bit word at address a.
inline uint32_t loadWord(Addr a) { return *ptr<uint32_t>(a); }

// Writes the 32-bit word at address a.
inline void storeWord(Addr a, uint32_t v) { *ptr<uint32_t>(a) = v; }

// Reads the signed 16-bit halfword at address a.
inline int16_t loadHalf(Addr a) { return *ptr<int16_t>(a); }

// Writes the 16-bit halfword at address a.
inline void storeHalf(Addr a, uint16_t v) { *ptr<uint16_t>(a) = v; }

// Reads the byte at address a.
inline uint8_t loadByte(Addr a) { return *ptr<uint8_t>(a); }

// Writes the byte at address a.
inline void storeByte(Addr a, uint8_t v) { *ptr<uint8_t>(a) = v; }

// Rounds n up to a multiple of the power of two m.
constexpr uint32_t roundUp(uint32_t n, uint32_t m) { return (n + m - 1) & ~(m - 1); }

}  // namespace zelk
