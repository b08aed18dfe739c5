// The collector's test world: classes, stack frames with maps, native entries.
#include "gcworld.h"

#include <cassert>

namespace zelk::test {

namespace {
constexpr uint32_t kStackSize = 64 * 1024;

// Writes a compiled frame: slots at base, saved registers above, then caller fp, marker and
// return address; returns fp.
Addr writeFrame(Addr base, uint32_t slots, uint32_t saved, Addr callerFp, Addr callerRa) {
  Addr fp = base + 4 * slots + 4 * saved + 12;
  storeWord(fp - 4, callerRa);
  storeWord(fp - 8, 0);
  storeWord(fp - 12, callerFp);
  return fp;
}
// Address of saved register k (0 = r4) of a frame that saved n registers.
Addr savedReg(Addr fp, uint32_t n, uint32_t k) { return fp - 12 - 4 * n + 4 * k; }
}  // namespace

// Classes, heap, collectors, stack.
GcWorld::GcWorld(uint32_t heapSize, uint32_t limit) : f(heapSize, limit) {
  SynthImage& img = f.image;
  ClassSpec n;
  n.name = "Node";
  n.superclass = img.objectClass();
  n.instanceSize = kNodeSize;
  n.refOffsets = {kA, kB, kC};
  node = img.makeClass(n);
  ClassSpec fz;
  fz.name = "Fin";
  fz.superclass = img.objectClass();
  fz.flags |= classflag::kFinalizable;
  fz.instanceSize = kFinSize;
  fz.refOffsets = {kA};
  fin = img.makeClass(fz);
  ClassSpec r;
  r.name = "java.lang.ref.Reference";
  r.superclass = img.objectClass();
  r.flags |= classflag::kAbstract;
  r.instanceSize = layout::REF_SIZE;
  r.refOffsets = {layout::REF_REFERENT, layout::REF_NEXT};
  reference = img.makeClass(r);
  ClassSpec w = r;
  w.name = "java.lang.ref.WeakReference";
  w.superclass = reference;
  w.flags = classflag::kPublic;
  weak = img.makeClass(w);
  intClass = img.makePrimitive("int", typecode::kInt, 4);
  byteClass = img.makePrimitive("byte", typecode::kByte, 1);
  intArray = img.makeArrayClass(intClass, 2, false);
  byteArray = img.makeArrayClass(byteClass, 0, false);
  charArray = img.charArrayClass();
  longArray = img.makeArrayClass(img.makePrimitive("long", typecode::kLong, 8), 3, false);
  objectArray = img.objectArrayClass();
  f.objects.known().reference = reference;

  ctx.heap = &f.heap;
  ctx.maps = &maps;
  ctx.roots = this;
  ctx.refStaticsStart = f.classImage.parameters().refStaticsStart;
  ctx.refStaticsEnd = f.classImage.parameters().refStaticsEnd;
  ctx.referenceClass = reference;
  VmStatus st;
  f.heap.registerCollector(&marker, &st);
  f.heap.registerCompactor(&compactor, &st);
  buildStack();
}

GcWorld::~GcWorld() { lowMemoryUnmap(stack_, kStackSize); }

// Two segments of frames with their stack maps, and the native entries.
void GcWorld::buildStack() {
  stack_ = lowMemoryMap(kStackSize);
  assert(stack_ != 0 && "stack memory");
  for (Addr a = stack_; a < stack_ + kStackSize; a += 4) storeWord(a, kDeadValue);
  Addr ra0 = codeBase_ + 0x100, ra1 = codeBase_ + 0x200, ra2 = codeBase_ + 0x300;
  Addr ra3 = codeBase_ + 0x400;
  // Segment 1: a context record (r4-r9), then F0 (6 saved, 3 slots), F1 (2 saved), F2 (none).
  Addr context = stack_ + 0x100;
  Addr base0 = context + 40;
  Addr fp0 = base0 + 4 * 3 + 4 * 6 + 12;
  Addr fp1 = writeFrame(fp0, 0, 2, 0, 0);
  Addr fp2 = writeFrame(fp1, 0, 0, 0, 0);
  writeFrame(base0, 3, 6, fp1, ra1);
  writeFrame(fp0, 0, 2, fp2, ra2);
  writeFrame(fp1, 0, 0, 0, 0);
  seg1_.registers = context;
  seg1_.fp = fp0;
  seg1_.returnAddress = ra0;
  seg1_.localBase = base0;
  // F0: r4, r6, slots 0 and 2 live.
  liveSlots_ = {context + 0, context + 8, base0 + 0, base0 + 8};
  deadSlots_ = {context + 4, context + 12, context + 16, context + 20, base0 + 4};
  // F1: r4, r5, r7 live: F0 saved them.
  liveSlots_.push_back(savedReg(fp0, 6, 0));
  liveSlots_.push_back(savedReg(fp0, 6, 1));
  liveSlots_.push_back(savedReg(fp0, 6, 3));
  deadSlots_.push_back(savedReg(fp0, 6, 2));
  // F2: r4 (saved by F1) and r8 (saved by F0).
  liveSlots_.push_back(savedReg(fp1, 2, 0));
  liveSlots_.push_back(savedReg(fp0, 6, 4));
  deadSlots_.push_back(savedReg(fp1, 2, 1));
  deadSlots_.push_back(savedReg(fp0, 6, 5));
  // Segment 2: a native-call record's register area, frame G0 with 6 saved and 40 slots.
  Addr area = stack_ + 0x1000;
  Addr baseG = area + 64;
  Addr fpG = writeFrame(baseG, 40, 6, 0, 0);
  storeWord(area + 24, fpG);
  storeWord(area + 32, ra3);
  seg2_.registers = area;
  seg2_.fp = fpG;
  seg2_.returnAddress = ra3;
  seg2_.localBase = baseG;
  liveSlots_.push_back(area + 20);          // r9
  liveSlots_.push_back(baseG + 0);          // slot 0
  liveSlots_.push_back(baseG + 4 * 35);     // slot 35
  deadSlots_.push_back(baseG + 4 * 34);
  deadSlots_.push_back(savedReg(fpG, 6, 0));
  // Native entries above the record: address entry, triple, address entry.
  Addr vars = stack_ + 0x3000;
  Addr entries = stack_ + 0x3100;
  storeWord(entries + 0, vars + 0);
  storeWord(entries + 4, kNativeTripleTag);
  storeWord(entries + 8, vars + 4);
  storeWord(entries + 12, 0);
  storeWord(entries + 16, vars + 8);
  tripleVar_ = vars + 4;
  tripleEntry_ = entries + 4;
  seg2_.entriesBegin = entries;
  seg2_.entriesEnd = entries + 20;
  liveSlots_.push_back(vars + 0);
  liveSlots_.push_back(vars + 8);
  extra_ = stack_ + 0x3200;
  liveSlots_.push_back(extra_);
  for (Addr s : liveSlots_) storeWord(s, 0);
  storeWord(tripleVar_, 0);
  storeWord(tripleEntry_ + 8, 0);
  // Stack maps: F0 inline, F1 inline, F2 a delta on F1, G0 two words in the maps area.
  uint32_t m0 = (1u << 0) | (1u << 2) | (1u << 6) | (1u << 8);
  uint32_t m1 = (1u << 0) | (1u << 1) | (1u << 3);
  // F2 wants bits 0 and 4: m1 ^ bits {1, 3, 4}; value bits 0, 2, 3 at position 1.
  uint32_t d2 = (0x300 / 4) | (0xdu << 21) | (1u << 26);
  std::vector<uint32_t> entriesWords = {
      (0x100 / 4) | (m0 << 22), (0x200 / 4) | (m1 << 22), d2, (0x400 / 4) | (1u << 20) | (0u << 21)};
  std::vector<uint32_t> mapWords = {(1u << 5) | (1u << 6) | smentry::kContinue, 1u << (41 - 31)};
  Addr table = f.image.makeStackMapTable(codeBase_, 0x1000, entriesWords, mapWords, 2);
  maps.registerChain(table);
}

// Both segments and the extra slot.
void GcWorld::enumerate(RootVisitor& v) {
  v.segment(seg1_);
  v.segment(seg2_);
  v.slot(extra_);
}

// Records the id of a finalized object.
void GcWorld::finalize(Addr object) { finalizedIds.push_back(static_cast<int32_t>(loadWord(object + kId))); }

// A node with id and payload.
Addr GcWorld::newNode(int32_t id, int32_t payload) {
  VmStatus st;
  Addr o = f.objects.allocateObject(node, &st);
  if (o == 0) return 0;
  storeWord(o + kId, static_cast<uint32_t>(id));
  storeWord(o + kPayload, static_cast<uint32_t>(payload));
  return o;
}

// A finalizable object.
Addr GcWorld::newFin(int32_t id, int32_t payload) {
  VmStatus st;
  Addr o = f.objects.allocateObject(fin, &st);
  if (o == 0) return 0;
  storeWord(o + kId, static_cast<uint32_t>(id));
  storeWord(o + kPayload, static_cast<uint32_t>(payload));
  return o;
}

// A weak reference (linked on the global list).
Addr GcWorld::newWeak(Addr referent) {
  VmStatus st;
  Addr slot = f.heap.pushLocalRoot(referent);
  Addr r = f.objects.allocateObject(weak, &st);
  referent = loadWord(slot);
  f.heap.popLocalRoots(1);
  if (r == 0) return 0;
  f.objects.linkReference(r, referent);
  return r;
}

// Arrays.
Addr GcWorld::newRefArray(int32_t n) {
  VmStatus st;
  return f.objects.allocateArray(n, objectArray, &st);
}
Addr GcWorld::newIntArray(int32_t n) {
  VmStatus st;
  return f.objects.allocateArray(n, intArray, &st);
}
Addr GcWorld::newByteArray(int32_t n) {
  VmStatus st;
  return f.objects.allocateArray(n, byteArray, &st);
}
Addr GcWorld::newArray(Addr arrayClass, int32_t n) {
  VmStatus st;
  return f.objects.allocateArray(n, arrayClass, &st);
}

// Marker, compactor, finalizers.
void GcWorld::fullCollection() {
  f.heap.collectGarbage();
  compactor.collect();
  runPendingFinalizers(f.heap, *this);
}

}  // namespace zelk::test
