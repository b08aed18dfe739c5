// Test helper: builds small class images in low memory with the exact record layouts the
// runtime reads (image header, class descriptors with DispatchTables, arrays, Strings, name
// tables, property tables, stack-map tables), and a heap over them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "classimage.h"
#include "heap.h"
#include "objectmodel.h"
#include "objects.h"
#include "vmword.h"

namespace zelk::test {

// What a synthetic class looks like.
struct ClassSpec {
  std::string name;
  Addr superclass = 0;
  uint32_t flags = classflag::kPublic;
  uint32_t instanceSize = layout::OBJ_HEADER_SIZE;  // header included
  std::vector<int16_t> refOffsets;                   // reference-field list, in order
  std::vector<Addr> interfaces;                      // interface blocks (and the Class[] list)
  uint32_t slots = 3;
};

// A class image in low memory.
class SynthImage {
 public:
  explicit SynthImage(uint32_t arenaSize = 4u << 20);
  ~SynthImage();
  SynthImage(const SynthImage&) = delete;
  SynthImage& operator=(const SynthImage&) = delete;

  // Reserves n bytes of zeroed arena memory aligned to align.
  Addr reserve(uint32_t n, uint32_t align = 4);
  // The image start (four zero words, then the header).
  Addr imageStart() const { return start_; }
  // The header.
  Addr header() const { return start_ + layout::IMAGE_HEADER_START; }
  // Writes a header word.
  void setHeader(int32_t offset, uint32_t v) { storeWord(header() + offset, v); }

  // java.lang.Object, java.lang.Class, java.lang.String, char[], Object[], String[].
  Addr objectClass() const { return object_; }
  Addr classClass() const { return class_; }
  Addr stringClass() const { return string_; }
  Addr charArrayClass() const { return charArray_; }
  Addr objectArrayClass() const { return objectArray_; }
  Addr stringArrayClass() const { return stringArray_; }

  // A class with its DispatchTable (none for interfaces and abstract specs with noTable).
  Addr makeClass(const ClassSpec& spec);
  // An interface (extending the given interfaces).
  Addr makeInterface(const std::string& name, std::vector<Addr> supers = {});
  // A primitive class of a newarray code.
  Addr makePrimitive(const std::string& name, int32_t code, uint32_t size);
  // The array class of an element class (shift: log2 of the element size).
  Addr makeArrayClass(Addr element, uint32_t shift, bool references);
  // An image reference array of a class.
  Addr makeImageArray(Addr arrayClass, const std::vector<Addr>& elements);
  // An image String (characters in the arena's character pool).
  Addr makeString(const std::string& text);
  // A built-in property table from key/value pairs.
  Addr makePropertyTable(const std::vector<std::pair<std::string, std::string>>& pairs);
  // An image name table ([shift][bucket pointers]) holding the names in order.
  Addr makeNameTable(uint32_t shift, uint32_t bucketMask, const std::vector<std::string>& names);
  // A StackMapTable record; entries and maps words as given.
  Addr makeStackMapTable(Addr codeStart, uint32_t codeSize, const std::vector<uint32_t>& entries,
                         const std::vector<uint32_t>& maps, uint32_t longest);
  // Finishes the class table (Class[] of the classes made so far, numbered 16 + index, and the
  // static-initialiser list behind it) and writes it into the header.
  Addr finishClassTable();
  // Statics area of n words ([start, start + 4n)), the first refWords of them reference statics.
  void makeStatics(uint32_t words, uint32_t refWords);

 private:
  Addr makeDispatchTable(Addr cls, const ClassSpec& spec, uint32_t sizeWord, int32_t depth);
  Addr makeDescriptor(const ClassSpec& spec);

  Addr arena_ = 0;
  uint32_t arenaSize_ = 0;
  Addr top_ = 0;
  Addr start_ = 0;
  Addr object_ = 0, class_ = 0, string_ = 0, charArray_ = 0, objectArray_ = 0,
       stringArray_ = 0, classArray_ = 0, charPrim_ = 0;
  std::vector<Addr> classes_;
  uint32_t nextHash_ = 0x100;
  uint32_t nextLockSlot_ = 1;
};

// A heap started over a synthetic image.
struct HeapFixture {
  explicit HeapFixture(uint32_t heapSize = 1u << 20, uint32_t limit = 0, uint32_t arena = 4u << 20);
  SynthImage image;
  ClassImage classImage;
  LowMemoryChunkSource source;
  Heap heap;
  ObjectSpace objects{heap};
  bool started = false;
};

// Walks every block of every chunk: calls f(block, size, isFree).
template <typename F>
void forEachBlock(Heap& heap, F f) {
  for (Addr c = heap.chunkList(); c != 0; c = ptr<HeapChunk>(c)->next) {
    HeapChunk& ch = *ptr<HeapChunk>(c);
    for (Addr b = ch.usableStart; b < ch.usableEnd();) {
      bool free = isFreeBlock(b);
      uint32_t size = free ? ptr<FreeBlock>(b)->size : blockSizeFor(objectSize(b));
      f(b, size, free);
      b += size;
    }
  }
}

}  // namespace zelk::test
