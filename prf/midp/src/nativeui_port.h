// The narrow seam through which the native form UI reads Java objects. Every field the form
// window and its natives consult is named by NuiField; the device binding (nativeUiBinding.cpp)
// maps each name to the offset the image builder generates for it, host tests install fake
// objects. The form UI (src/nativeui) keeps the installed binding and reads through it.
#pragma once

#include <cstdint>

// A Java object reference as native code holds it; null = nullptr.
using NuiRef = void*;

// Instance fields read by the native UI (one per class that declares it).
enum class NuiField : int32_t {
  kDisplayableCommands,  // Displayable: its command list object
  kDisplayableTicker,    // Displayable: Ticker or null
  kDisplayableTitle,     // Displayable: String or null
  kDisplayablePeer,      // Displayable: peer holder or null
  kCanvasFullScreen,     // Canvas: byte flag
  kTickerText,           // Ticker: String
  kCommandListCount,     // command list: int element count
  kCommandListElements,  // command list: Command[]
  kItemCommands,         // Item: command list object
  kItemDefaultCommand,   // Item: Command or null
  kItemLabel,            // Item: String or null
  kItemLayout,           // Item: int layout bits
  kItemPeer,             // Item: peer holder or null
  kCommandLabel,         // Command: String or null
  kCommandLongLabel,     // Command: String or null
  kCommandType,          // Command: int
  kCommandPriority,      // Command: int
  kCommandPeer,          // Command: peer holder or null
  kPeerId,               // peer holder: int native id
  kChoiceModel,          // List, ChoiceGroup: the choice model
  kChoiceType,           // choice model: int type
  kChoiceStrings,        // choice model: vector of String
  kChoiceImages,         // choice model: vector of Image
  kVectorCount,          // vector: int count
  kVectorElements,       // vector: Object[]
  kListSelectCommand,    // List: Command or null
  kStringItemText,       // StringItem: String or null
  kStringItemAppearance, // StringItem: int
  kImageItemImage,       // ImageItem: Image or null
  kImageItemAppearance,  // ImageItem: int
  kGaugeInteractive,     // Gauge: byte
  kGaugeMax,             // Gauge: int
  kGaugeValue,           // Gauge: int
  kSpacerMinWidth,       // Spacer: int
  kSpacerMinHeight,      // Spacer: int
  kDateFieldInputMode,   // DateField: int
  kTextBoxBuffer,        // TextBox: text buffer object
  kTextBoxConstraints,   // TextBox: int
  kTextFieldBuffer,      // TextField: text buffer object
  kTextFieldConstraints, // TextField: int
  kTextBufferMaxSize,    // text buffer: int
  kAlertText,            // Alert: String or null
  kAlertImage,           // Alert: the displayed Image or null
  kGraphicsTarget,       // Graphics: the target Image or null
  kCount
};

// Static fields of the bridge and the built-in commands.
enum class NuiStatic : int32_t {
  kStagedText,           // String or null
  kStagedSelectedFlags,  // boolean[] or null
  kStagedHasDate,        // byte
  kStagedDateHigh,       // int
  kStagedDateLow,        // int
  kStagedPrefWidth,      // int
  kStagedPrefHeight,     // int
  kSelectLabel,          // String
  kDismissLabel,         // String
  kSelectCommand,        // List.SELECT_COMMAND
  kDismissCommand,       // Alert.DISMISS_COMMAND
  kCount
};

// Pixels of an Image's buffer, valid while the VM thread waits in the current message.
struct NuiPixels {
  const uint16_t* pixels;  // RGB565, top row first
  int32_t stride;          // bytes per row
  int32_t width, height;
};

// Places drawn on an Image, as a few inclusive boxes {x1, y1, x2, y2} apart.
constexpr int32_t kNuiDrawnParts = 4;
struct NuiParts {
  int32_t count;
  int32_t box[kNuiDrawnParts][4];
};

// The binding's entries; every slot must be set.
struct NuiJavaPort {
  int32_t (*intField)(NuiRef object, NuiField field);   // 0 for a null object
  NuiRef (*refField)(NuiRef object, NuiField field);    // null for a null object
  int32_t (*staticInt)(NuiStatic field);
  NuiRef (*staticRef)(NuiStatic field);
  int32_t (*arrayLength)(NuiRef array);                  // 0 for null
  NuiRef (*arrayRef)(NuiRef array, int32_t index);      // index checked by the caller
  int32_t (*arrayBool)(NuiRef array, int32_t index);    // boolean[] element, checked
  int32_t (*stringLength)(NuiRef string);                // 0 for null
  const uint16_t* (*stringChars)(NuiRef string);         // the first character
  bool (*imagePixels)(NuiRef image, NuiPixels* out);     // false without a buffer
  NuiRef (*newString)(const uint16_t* chars, int32_t count);  // null when out of memory
  // Copies count characters into a char[] from its start, at most its length; the number copied.
  int32_t (*writeChars)(NuiRef charArray, const uint16_t* chars, int32_t count);
  // What was drawn on an Image for the screen since the last call: 1 with the inclusive box
  // {x1, y1, x2, y2} (then emptied), 0 for nothing, -1 when the Image's drawing was not
  // tracked (it is from now on).
  int32_t (*takeDrawnBox)(NuiRef image, int32_t box[4]);
  // A box taken and not copied after all (the copy was held back) goes back into the Image's
  // box, so that the next take reports it with what is drawn meanwhile.
  void (*giveBackDrawnBox)(NuiRef image, const int32_t box[4]);
  // A frame flushed from an Image that the window copies later (held back): it waits in the
  // Image, in place of any frame before it, until the Image is drawn on again, which first
  // keeps the box aside.
  void (*holdFrame)(NuiRef image, const int32_t box[4]);
  // The frame waiting: where its pixels lie now and its inclusive box; false when none.
  bool (*heldFrame)(NuiPixels* out, int32_t box[4]);
  // Forgets the frame waiting (copied, or covered by a later copy).
  void (*dropHeldFrame)();
  // As takeDrawnBox, with the places drawn within the box as parts apart (the box itself
  // when it is -1, none when 0).
  int32_t (*takeDrawnParts)(NuiRef image, int32_t box[4], NuiParts* parts);
};

// Installs the binding (copied); null clears it.
void NativeUi_setJavaPort(const NuiJavaPort* port);
// The installed binding (asserts that one is installed).
const NuiJavaPort& nuiJava();
