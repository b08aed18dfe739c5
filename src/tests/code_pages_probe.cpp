// Test native of the in-VM test suite: whether every page that holds code holds nothing else.
// Under an emulator a write to a page of translated code throws every translation of that
// page away, so a statics area, an object header, a lock word or a free block (a later
// object) on a page of code makes ordinary writes cost a trap and a re-translation each. The
// probe walks every heap chunk block by block against the pages of the code areas it is
// given, and checks that the class image (code and records in one range) lies in memory that
// no one may write, with the image's statics apart from it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "heap.h"
#include "layout.h"
#include "nativeentries.h"
#include "objectmodel.h"
#include "vmcore.h"
#include "vmstart.h"

extern "C" char zelk_class_image[];
extern "C" char zelk_class_image_end[];
extern "C" char zelk_image_statics[];

namespace {

using zelk::Addr;

constexpr Addr kPage = zelk::layout::CODE_PAGE;

// A half-open address range.
struct Span {
  Addr lo;
  Addr hi;
};

// The code areas (pairs of start and byte count in an int[]) as given.
std::vector<Span> codeAreas(Addr ranges) {
  std::vector<Span> areas;
  uint32_t n = zelk::loadWord(ranges + zelk::layout::ARRAY_LENGTH);
  for (uint32_t i = 0; i + 1 < n; i += 2) {
    Addr s = zelk::loadWord(ranges + zelk::layout::ARRAY_DATA + 4 * i);
    uint32_t bytes = zelk::loadWord(ranges + zelk::layout::ARRAY_DATA + 4 * (i + 1));
    if (bytes != 0) areas.push_back(Span{s, s + bytes});
  }
  return areas;
}

// The pages the areas touch, sorted and merged.
std::vector<Span> pagesOf(std::vector<Span> areas) {
  for (Span& a : areas) a = Span{a.lo & ~(kPage - 1), (a.hi + kPage - 1) & ~(kPage - 1)};
  std::sort(areas.begin(), areas.end(), [](const Span& x, const Span& y) { return x.lo < y.lo; });
  std::vector<Span> merged;
  for (const Span& a : areas) {
    if (!merged.empty() && a.lo <= merged.back().hi) merged.back().hi = std::max(merged.back().hi, a.hi);
    else merged.push_back(a);
  }
  return merged;
}

// The first code page that [lo, hi) touches, or 0.
Addr touchedPage(const std::vector<Span>& pages, Addr lo, Addr hi) {
  if (lo >= hi) return 0;
  auto it = std::upper_bound(pages.begin(), pages.end(), lo, [](Addr a, const Span& p) { return a < p.hi; });
  if (it == pages.end() || it->lo >= hi) return 0;
  return std::max(it->lo, lo & ~(kPage - 1));
}

// A fault's text.
std::string fault(const char* what, Addr at, uint32_t size, Addr page) {
  char line[160];
  std::snprintf(line, sizeof line, "%s at 0x%x (%u bytes) on the code page 0x%x", what, at, size, page);
  return line;
}

// The code area that starts inside [lo, hi), or nullptr.
const Span* areaStartingIn(const std::vector<Span>& areas, Addr lo, Addr hi) {
  for (const Span& a : areas) {
    if (a.lo >= lo && a.lo < hi) return &a;
  }
  return nullptr;
}

// Every block of every chunk against the code pages: only a code array may reach one, with
// its header and lead bytes and whatever follows its code off them.
std::string checkHeap(const std::vector<Span>& areas, const std::vector<Span>& pages) {
  zelk::Heap& heap = zelk::vmCore().heap;
  for (Addr c = heap.chunkList(); c != 0; c = zelk::ptr<zelk::HeapChunk>(c)->next) {
    const zelk::HeapChunk& ch = *zelk::ptr<zelk::HeapChunk>(c);
    if (Addr p = touchedPage(pages, c, ch.usableStart)) return fault("chunk record", c, ch.usableStart - c, p);
    for (Addr b = ch.usableStart; b < ch.usableEnd();) {
      bool free = zelk::isFreeBlock(b);
      uint32_t size = free ? zelk::ptr<zelk::FreeBlock>(b)->size : zelk::blockSizeFor(zelk::objectSize(b));
      if (size == 0 || size > ch.usableEnd() - b) return fault("unreadable block", b, size, 0);
      const Span* own = free ? nullptr : areaStartingIn(areas, b, b + size);
      if (own == nullptr) {
        if (Addr p = touchedPage(pages, b, b + size)) return fault(free ? "free block" : "object", b, size, p);
      } else {
        if (Addr p = touchedPage(pages, b, own->lo)) return fault("code array's header", b, size, p);
        if (Addr p = touchedPage(pages, own->hi, b + size)) return fault("code array's tail", b, size, p);
      }
      b += size;
    }
  }
  return "";
}

// The class image must lie in mappings without write permission, its statics off its pages.
std::string checkImage() {
  Addr lo = zelk::addrOf(zelk_class_image), hi = zelk::addrOf(zelk_class_image_end);
  Addr statics = zelk::addrOf(zelk_image_statics);
  if (statics + 8 > (lo & ~(kPage - 1)) && statics < ((hi + kPage - 1) & ~(kPage - 1))) {
    return fault("image statics", statics, 8, statics & ~(kPage - 1));
  }
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return "no /proc/self/maps to check the image against";
  char line[512];
  Addr covered = lo;
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    unsigned long a = 0, b = 0;
    char perms[8] = {0};
    if (std::sscanf(line, "%lx-%lx %7s", &a, &b, perms) != 3) continue;
    if (b <= covered || a > covered) continue;
    if (perms[1] == 'w') {
      std::fclose(maps);
      return fault("writable mapping of the class image", static_cast<Addr>(a), static_cast<uint32_t>(b - a), covered);
    }
    covered = static_cast<Addr>(b);
    if (covered >= hi) break;
  }
  std::fclose(maps);
  if (covered < hi) return fault("class image outside the mappings", covered, hi - covered, 0);
  return "";
}

}  // namespace

// CodePages.fault(ranges): the first fault found over the code areas (pairs of start and
// byte count), the heap and the class image, as a String; null when there is none.
extern "C" zelk::Addr Java_com_zelk_vmtests_CodePages_fault(zelk::Addr ranges) {
  std::vector<Span> areas = codeAreas(ranges);
  std::string why = checkHeap(areas, pagesOf(areas));
  if (why.empty()) why = checkImage();
  if (why.empty()) return 0;
  return Zelk_NewStringFromUtf8Bytes(reinterpret_cast<const uint8_t*>(why.data()), static_cast<int32_t>(why.size()));
}
