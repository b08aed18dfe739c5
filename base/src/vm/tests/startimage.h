// Test helper for the VM start and the class registry: a synthetic class image (built on
// SynthImage) with a class table of chosen classes, classes with member tables (methods with
// their code), named array and primitive classes, the image intern table holding every class
// name, the three name tables and the static-initialiser list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synthimage.h"

namespace zelk::test {

// A method of a class made by the helper.
struct MethodSpec {
  std::string name;
  Addr code = 0;
  uint32_t flags = member::kStatic;
  uint32_t size = 0x100;  // code size in bytes
};

// A field of a class made by the helper.
struct FieldSpec {
  std::string name;
  int32_t type = typecode::kInt;  // class number of the field's type
  uint32_t value = 0;             // static address or instance offset
  uint32_t flags = 0;
};

class ImageBuilder {
 public:
  explicit ImageBuilder(uint32_t arenaSize = 4u << 20);

  SynthImage& synth() { return image_; }
  // Adds a class made by SynthImage to the class table (in call order).
  Addr add(Addr cls);
  // A class with a member table of methods, a static initialiser and the given flags (and,
  // when instanceSize is not 0, that instance size and reference-field list).
  Addr addClass(const std::string& name, Addr superclass, const std::vector<MethodSpec>& methods,
                Addr staticInitializer = 0, uint32_t flags = classflag::kPublic,
                const std::vector<FieldSpec>& fields = {}, uint32_t instanceSize = 0,
                const std::vector<int16_t>& refOffsets = {});
  // A named primitive class (outside the table) and its named array class (in the table).
  Addr addPrimitiveArray(const std::string& primitive, int32_t code, uint32_t shift,
                         const std::string& arrayName);
  // A named array class of a reference element class (in the table).
  Addr addObjectArray(Addr element, const std::string& arrayName);
  // The class number a class of the table gets (16 + its index).
  int32_t numberOf(Addr cls) const;
  // An image String that is also put into the intern table.
  Addr internedString(const std::string& text);
  // Lays out the class table (numbers 16 + index, written into the descriptors), the static
  // initialisers of the table's classes behind it in class-number order, the intern table,
  // the name tables (header words 0x18, 0x1c, 0x28).
  void finish();

  // The statics area (64 words, the first 32 of them reference statics).
  Addr statics() const { return loadWord(image_.header() + layout::HDR_STATICS_START); }
  Addr imageStart() const { return image_.imageStart(); }
  Addr methodNames() const { return methodNames_; }
  const std::vector<Addr>& classes() const { return classes_; }

 private:
  SynthImage image_;
  std::vector<Addr> classes_;
  std::vector<Addr> interned_;
  std::vector<std::string> methodNameList_;
  std::vector<std::string> fieldNameList_;
  Addr methodNames_ = 0;
};

}  // namespace zelk::test
