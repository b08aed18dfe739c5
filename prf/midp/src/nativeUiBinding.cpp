// The native form UI bound to the class library: the Java seam of src/nativeui over the Java
// heap. Each field the form window reads maps to the offset the image builder generates from
// fields.tbl; statics are found by name once. The form window reads during one message while
// the VM thread waits in SendMessage, so no collection can move an object under it; it keeps
// no reference after the message (images are copied into native surfaces on arrival).
#include <algorithm>
#include <cstdint>

#include "classes.h"
#include "classimage_layout.h"
#include "defaultLCDUI.h"
#include "layout.h"
#include "nativeentries.h"
#include "nativeui_port.h"
#include "objectmodel.h"
#include "objects.h"
#include "vmstart.h"
#include "vmword.h"

using zelk::Addr;

namespace {

static_assert(field::Displayable_commandsKind == 'L' && field::Displayable_tickerKind == 'L' &&
              field::Displayable_titleKind == 'L' && field::Displayable_dataKind == 'L',
              "Displayable fields the form window reads");
static_assert(field::Command_labelKind == 'L' && field::Command_longLabelKind == 'L' &&
              field::Command_commandTypeKind == 'I' && field::Command_priorityKind == 'I' &&
              field::Command_dataKind == 'L', "Command fields");
static_assert(field::ObjectList_countKind == 'I' && field::ObjectList_elementsKind == 'L' &&
              field::Integer_valueKind == 'I' && field::Ticker_textKind == 'L' &&
              field::Canvas_fullScreenKind == 'Z' && field::Graphics_destinationKind == 'L',
              "lists, peer ids, tickers, Canvas and Graphics");

// How a field is read: a word, a byte, or the length of the array the field holds.
enum class Read : uint8_t { kWord, kByte, kArrayLength };

struct FieldRow {
  NuiField field;
  int32_t offset;
  Read read;
};

// One row per NuiField, in the enum's order (checked at start).
constexpr FieldRow kFields[] = {
    {NuiField::kDisplayableCommands, field::Displayable_commands, Read::kWord},
    {NuiField::kDisplayableTicker, field::Displayable_ticker, Read::kWord},
    {NuiField::kDisplayableTitle, field::Displayable_title, Read::kWord},
    {NuiField::kDisplayablePeer, field::Displayable_data, Read::kWord},
    {NuiField::kCanvasFullScreen, field::Canvas_fullScreen, Read::kByte},
    {NuiField::kTickerText, field::Ticker_text, Read::kWord},
    {NuiField::kCommandListCount, field::ObjectList_count, Read::kWord},
    {NuiField::kCommandListElements, field::ObjectList_elements, Read::kWord},
    {NuiField::kItemCommands, field::Item_commands, Read::kWord},
    {NuiField::kItemDefaultCommand, field::Item_defaultCommand, Read::kWord},
    {NuiField::kItemLabel, field::Item_label, Read::kWord},
    {NuiField::kItemLayout, field::Item_layout, Read::kWord},
    {NuiField::kItemPeer, field::Item_data, Read::kWord},
    {NuiField::kCommandLabel, field::Command_label, Read::kWord},
    {NuiField::kCommandLongLabel, field::Command_longLabel, Read::kWord},
    {NuiField::kCommandType, field::Command_commandType, Read::kWord},
    {NuiField::kCommandPriority, field::Command_priority, Read::kWord},
    {NuiField::kCommandPeer, field::Command_data, Read::kWord},
    {NuiField::kPeerId, field::Integer_value, Read::kWord},
    {NuiField::kChoiceModel, field::List_model, Read::kWord},  // ChoiceGroup: see modelOffset
    {NuiField::kChoiceType, field::ChoiceModel_choiceType, Read::kWord},
    {NuiField::kChoiceStrings, field::ChoiceModel_strings, Read::kWord},
    // Images and appearances are read as shown: the immutable snapshots of mutable images,
    // and the appearance that item commands leave in force.
    {NuiField::kChoiceImages, field::ChoiceModel_imageSnapshots, Read::kWord},
    {NuiField::kVectorCount, field::ObjectList_count, Read::kWord},
    {NuiField::kVectorElements, field::ObjectList_elements, Read::kWord},
    {NuiField::kListSelectCommand, field::List_selectCommand, Read::kWord},
    {NuiField::kStringItemText, field::StringItem_text, Read::kWord},
    {NuiField::kStringItemAppearance, field::StringItem_effectiveAppearance, Read::kWord},
    {NuiField::kImageItemImage, field::ImageItem_imageSnapshot, Read::kWord},
    {NuiField::kImageItemAppearance, field::ImageItem_effectiveAppearance, Read::kWord},
    {NuiField::kGaugeInteractive, field::Gauge_interactive, Read::kByte},
    {NuiField::kGaugeMax, field::Gauge_maxValue, Read::kWord},
    {NuiField::kGaugeValue, field::Gauge_value, Read::kWord},
    {NuiField::kSpacerMinWidth, field::Spacer_minWidth, Read::kWord},
    {NuiField::kSpacerMinHeight, field::Spacer_minHeight, Read::kWord},
    {NuiField::kDateFieldInputMode, field::DateField_mode, Read::kWord},
    {NuiField::kTextBoxBuffer, field::TextBox_text, Read::kWord},
    {NuiField::kTextBoxConstraints, field::TextBox_constraints, Read::kWord},
    {NuiField::kTextFieldBuffer, field::TextField_text, Read::kWord},
    {NuiField::kTextFieldConstraints, field::TextField_constraints, Read::kWord},
    {NuiField::kTextBufferMaxSize, field::TextBuffer_chars, Read::kArrayLength},
    {NuiField::kAlertText, field::Alert_text, Read::kWord},
    {NuiField::kAlertImage, field::Alert_displayImage, Read::kWord},
    {NuiField::kGraphicsTarget, field::Graphics_destination, Read::kWord},
};
static_assert(sizeof kFields / sizeof kFields[0] == static_cast<size_t>(NuiField::kCount),
              "one row per native UI field");

constexpr bool rowsInOrder() {
  for (size_t i = 0; i < sizeof kFields / sizeof kFields[0]; ++i) {
    if (static_cast<size_t>(kFields[i].field) != i) return false;
  }
  return true;
}
static_assert(rowsInOrder(), "the field rows follow NuiField's order");

// Static fields by class and name; `byte` for booleans (statics of one byte).
struct StaticRow {
  NuiStatic field;
  const char* className;
  const char* name;
  bool byte;
};
constexpr const char* kBridge = "com.zelk.midp.lcdui.NativeUiBridge";
constexpr StaticRow kStatics[] = {
    {NuiStatic::kStagedText, kBridge, "stagedText", false},
    {NuiStatic::kStagedSelectedFlags, kBridge, "stagedSelectedFlags", false},
    {NuiStatic::kStagedHasDate, kBridge, "stagedHasDate", true},
    {NuiStatic::kStagedDateHigh, kBridge, "stagedDateHigh", false},
    {NuiStatic::kStagedDateLow, kBridge, "stagedDateLow", false},
    {NuiStatic::kStagedPrefWidth, kBridge, "stagedPrefContentWidth", false},
    {NuiStatic::kStagedPrefHeight, kBridge, "stagedPrefContentHeight", false},
    {NuiStatic::kSelectLabel, kBridge, "selectCommandLabel", false},
    {NuiStatic::kDismissLabel, kBridge, "dismissCommandLabel", false},
    {NuiStatic::kSelectCommand, "javax.microedition.lcdui.List", "SELECT_COMMAND", false},
    {NuiStatic::kDismissCommand, "javax.microedition.lcdui.Alert", "DISMISS_COMMAND", false},
};
static_assert(sizeof kStatics / sizeof kStatics[0] == static_cast<size_t>(NuiStatic::kCount),
              "one row per native UI static");

// The address of a static (0 when its class or field is not in the image), found once.
Addr staticAddress(NuiStatic s) {
  static Addr addresses[static_cast<size_t>(NuiStatic::kCount)];
  static bool found[static_cast<size_t>(NuiStatic::kCount)];
  size_t i = static_cast<size_t>(s);
  if (i >= static_cast<size_t>(NuiStatic::kCount)) return 0;
  if (!found[i]) {
    addresses[i] = zelk::staticFieldOf(kStatics[i].className, kStatics[i].name);
    found[i] = true;
  }
  return addresses[i];
}

Addr addr(NuiRef r) { return static_cast<Addr>(reinterpret_cast<uintptr_t>(r)); }
NuiRef ref(Addr a) { return reinterpret_cast<NuiRef>(static_cast<uintptr_t>(a)); }

int32_t arrayLength(Addr array) { return array == 0 ? 0 : zelk::ptr<zelk::ArrayHeader>(array)->length; }

// Whether o's class is cls or one of its subclasses.
bool isInstance(Addr o, Addr cls) {
  if (o == 0 || cls == 0) return false;
  for (Addr k = zelk::classOfObject(o); k != 0; k = zelk::loadWord(k + zelk::layout::CLASS_SUPER)) {
    if (k == cls) return true;
  }
  return false;
}

// List and ChoiceGroup hold their choice model at different offsets.
int32_t modelOffset(Addr o) {
  static Addr list = zelk::classRegistry().findImageClass("javax.microedition.lcdui.List");
  return isInstance(o, list) || list == 0 ? field::List_model : field::ChoiceGroup_model;
}

uint32_t readField(Addr o, NuiField f) {
  size_t i = static_cast<size_t>(f);
  if (o == 0 || i >= static_cast<size_t>(NuiField::kCount)) return 0;
  int32_t offset = f == NuiField::kChoiceModel ? modelOffset(o) : kFields[i].offset;
  if (offset < 0) return 0;
  switch (kFields[i].read) {
    case Read::kByte:
      return zelk::loadByte(o + offset);
    case Read::kArrayLength:
      return static_cast<uint32_t>(arrayLength(zelk::loadWord(o + offset)));
    case Read::kWord:
      break;
  }
  return zelk::loadWord(o + offset);
}

int32_t intField(NuiRef o, NuiField f) { return static_cast<int32_t>(readField(addr(o), f)); }
NuiRef refField(NuiRef o, NuiField f) { return ref(readField(addr(o), f)); }

int32_t staticInt(NuiStatic s) {
  Addr a = staticAddress(s);
  if (a == 0) return 0;
  return kStatics[static_cast<size_t>(s)].byte ? zelk::loadByte(a) : static_cast<int32_t>(zelk::loadWord(a));
}

NuiRef staticRef(NuiStatic s) {
  Addr a = staticAddress(s);
  return a == 0 ? nullptr : ref(zelk::loadWord(a));
}

int32_t arrayLengthOf(NuiRef array) { return arrayLength(addr(array)); }

NuiRef arrayRef(NuiRef array, int32_t index) {
  Addr a = addr(array);
  if (a == 0 || index < 0 || index >= arrayLength(a)) return nullptr;
  return ref(zelk::loadWord(a + zelk::layout::ARRAY_DATA + 4 * index));
}

int32_t arrayBool(NuiRef array, int32_t index) {
  Addr a = addr(array);
  if (a == 0 || index < 0 || index >= arrayLength(a)) return 0;
  return zelk::loadByte(a + zelk::layout::ARRAY_DATA + index) != 0;
}

int32_t stringLength(NuiRef s) { return s == nullptr ? 0 : zelk::javaStringLength(addr(s)); }

const uint16_t* stringChars(NuiRef s) { return s == nullptr ? nullptr : zelk::javaStringChars(addr(s)); }

// The ImageBuffer record of an Image (held in its byte array), or null.
ImageBuffer* recordOf(NuiRef image) {
  Addr im = addr(image);
  if (im == 0) return nullptr;
  Addr b = zelk::loadWord(im + field::Image_buffer);
  if (b == 0 || arrayLength(b) < static_cast<int32_t>(sizeof(ImageBuffer))) return nullptr;
  return zelk::ptr<ImageBuffer>(b + zelk::layout::ARRAY_DATA);
}

// An Image's pixels from its ImageBuffer record.
bool imagePixels(NuiRef image, NuiPixels* out) {
  const ImageBuffer* buffer = recordOf(image);
  if (buffer == nullptr || buffer->pixels == nullptr) return false;
  *out = NuiPixels{buffer->pixels, buffer->stride, buffer->width, buffer->height};
  return true;
}

// A take's state as the port reports it: 1 a box, 0 nothing drawn, -1 not tracked.
int32_t portState(DirtyState state) {
  switch (state) {
    case DirtyState::kBox: return 1;
    case DirtyState::kClean: return 0;
    case DirtyState::kUnknown: return -1;
  }
  return -1;
}

// The dirty box of an Image's buffer, taken; an Image not watched yet is watched from now on,
// so that the next take reports only what is drawn meanwhile.
int32_t takeDrawnBox(NuiRef image, int32_t box[4]) {
  const ImageBuffer* buffer = recordOf(image);
  return buffer == nullptr ? -1 : portState(LCDUI_takeDrawnBox(buffer, box));
}

// The port's parts are the drawing core's.
static_assert(kNuiDrawnParts == kDrawnParts, "the port carries as many drawn parts as the drawing core keeps");

// The dirty box of an Image's buffer and the places drawn in it, taken (see takeDrawnBox).
int32_t takeDrawnParts(NuiRef image, int32_t box[4], NuiParts* parts) {
  const ImageBuffer* buffer = recordOf(image);
  parts->count = 0;
  if (buffer == nullptr) return -1;
  DrawnParts drawn;
  DirtyState state = LCDUI_takeDrawnParts(buffer, box, &drawn);
  parts->count = drawn.count;
  std::copy(&drawn.box[0][0], &drawn.box[0][0] + 4 * kDrawnParts, &parts->box[0][0]);
  return portState(state);
}

// A taken box that was not copied goes back into the Image's box.
void giveBackDrawnBox(NuiRef image, const int32_t box[4]) { LCDUI_giveBackDirtyRect(recordOf(image), box); }

void holdFrame(NuiRef image, const int32_t box[4]) { LCDUI_holdFrame(recordOf(image), box); }

// The frame waiting, as the port gives pixels.
bool heldFrame(NuiPixels* out, int32_t box[4]) {
  HeldFrame f{};
  if (!LCDUI_heldFrame(&f)) return false;
  *out = NuiPixels{f.pixels, f.stride, f.width, f.height};
  std::copy(f.box, f.box + 4, box);
  return true;
}

NuiRef newString(const uint16_t* chars, int32_t count) {
  return ref(Zelk_NewStringFromUnicodeOrNull(chars, count));
}

int32_t writeChars(NuiRef array, const uint16_t* chars, int32_t count) {
  Addr a = addr(array);
  if (a == 0 || chars == nullptr || count <= 0) return 0;
  int32_t n = count < arrayLength(a) ? count : arrayLength(a);
  uint16_t* to = zelk::ptr<uint16_t>(a + zelk::layout::ARRAY_DATA);
  for (int32_t i = 0; i < n; ++i) to[i] = chars[i];
  return n;
}

// Installs the binding when the program starts; the natives run only after that.
struct Installer {
  Installer() {
    NuiJavaPort port{};
    port.intField = intField;
    port.refField = refField;
    port.staticInt = staticInt;
    port.staticRef = staticRef;
    port.arrayLength = arrayLengthOf;
    port.arrayRef = arrayRef;
    port.arrayBool = arrayBool;
    port.stringLength = stringLength;
    port.stringChars = stringChars;
    port.imagePixels = imagePixels;
    port.newString = newString;
    port.writeChars = writeChars;
    port.takeDrawnBox = takeDrawnBox;
    port.giveBackDrawnBox = giveBackDrawnBox;
    port.holdFrame = holdFrame;
    port.heldFrame = heldFrame;
    port.dropHeldFrame = LCDUI_dropHeldFrame;
    port.takeDrawnParts = takeDrawnParts;
    NativeUi_setJavaPort(&port);
  }
};
Installer gInstaller;

}  // namespace
