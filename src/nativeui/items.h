// The native item classes of the form window: the ticker, the element lists (List, choice
// groups and the popup's list), the text editors (TextBox, TextField), the single-value items
// (spacer, string, image, date, gauge) and the custom item. Each is made by the ItemManager
// and handled on the UI thread.
#pragma once

#include "formwnd.h"
#include "nativeui_events.h"
#include "nuitext.h"
#include "wce/commctrl.h"

// --- ticker ---
class NativeTicker : public NativeItem {
 public:
  NativeTicker() : NativeItem(kNuiKindTicker) { layout = kLayoutNoMargins; }
  ~NativeTicker() override;
  bool onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) override;
  void setText(const std::u16string& text);
  void setShown(bool shown);
  std::u16string text;
  int32_t offset = 0, textWidth = 0;
  bool shown = true;
  static constexpr int32_t kHeight = 19;
  static constexpr UINT_PTR kTimer = 713;

 private:
  // The ticker's pixels kept off screen from paint to paint, so that a paint after a step
  // moves them and draws only the strip that came in, instead of every glyph again.
  struct Band {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    int32_t width = 0, height = 0;
    bool valid = false;  // holds the text drawn at `offset` in `font`, `back` and `ink`
    int32_t offset = 0;
    HFONT font = nullptr;
    COLORREF back = 0, ink = 0;
  };
  // Fills `area` of a DC showing the client box c and draws the text at the scroll offset
  // into it, clipped to it.
  void drawText(HDC dc, const RECT& c, const RECT& area, HFONT font) const;
  // The font the ticker's text is drawn in: its window's, else the system font.
  HFONT textFont() const;
  // Brings the band up to the current offset for the client box c of the window DC; false
  // when there is no band (an empty box, or no memory for one).
  bool updateBand(HDC windowDc, const RECT& c);
  void dropBand();
  Band band_;
};

// --- element lists ---
struct ListEntry {
  NuiSurfaceRef image;
  std::u16string text;
  bool selected = false;
};
enum : int32_t { kChoiceExclusive = 1, kChoiceMultiple = 2, kChoiceImplicit = 3, kChoicePopup = 4 };

class ChoiceListBase : public NativeItem {
 public:
  ChoiceListBase(int32_t kind, int32_t rowHeight) : NativeItem(kind), rowHeight(rowHeight) {}
  bool onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) override;
  // Fills the entries from a List or ChoiceGroup and the staged flags.
  void fillFrom(NuiRef object);
  // Element change {text, image, index, count} with the image already copied.
  void changeElements(const std::u16string* text, NuiSurfaceRef image, int32_t index, int32_t count);
  void setSelected(int32_t index, bool flag);
  // Acts on a row chosen by the user (tap or Return).
  virtual void userSelect(int32_t index);
  virtual void setItemCount();
  void highlight(int32_t index);
  void drawRow(const DRAWITEMSTRUCT& d, bool asSelected = false);
  // Width of the radio or check box at a row's start (0 for other types).
  int32_t indicatorWidth() const;
  // Where a row's text starts in a row from left to right (after indicator, indent and
  // image), with the text to draw (indent marker taken off) in *text.
  int32_t textLeft(const ListEntry& e, int32_t left, int32_t right, std::u16string* text) const;
  void redrawRow(int32_t index);
  int32_t selectionMark() const;
  // Starts the marquee of a row too long for its room (-1: the selection mark's row).
  void startMarquee(int32_t row = -1);
  void stopMarquee();
  void marqueeTick();

  std::vector<ListEntry> entries;
  int32_t type = kChoiceImplicit;
  int32_t selectedIndex = -1;
  int32_t rowHeight;
  // the marquee of the focused row
  int32_t marqueeRow = -1, marqueeOffset = 0, marqueeStep = -2, marqueePause = 0, marqueeWidth = 0;
  static constexpr UINT_PTR kMarqueeTimer = 1;
};

class NativeList : public ChoiceListBase {
 public:
  NativeList() : ChoiceListBase(kNuiKindList, 24) { layout = kLayoutFill; }
  bool onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) override;
  void userSelect(int32_t index) override;
  void setItemCount() override;
  int32_t commitValue() override;
  int32_t selectCommand = 0;
};

class NativeChoiceGroup : public ChoiceListBase {
 public:
  explicit NativeChoiceGroup(bool popup) : ChoiceListBase(kNuiKindChoiceGroup, 20), popup(popup) { formItem = true; }
  bool onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) override;
  void userSelect(int32_t index) override;
  void setItemCount() override;
  void clearCommands() override;
  void openPopup();
  void paintPopup(HDC dc);
  const bool popup;
};

class NativeListForPopup : public ChoiceListBase {
 public:
  NativeListForPopup() : ChoiceListBase(kNuiKindPopupList, 24) {}
  void userSelect(int32_t index) override;
  HWND dialog = nullptr;
};

// --- text editors ---
class NativeTextBox : public NativeItem {
 public:
  NativeTextBox() : NativeItem(kNuiKindTextBox) { layout = kLayoutFill; }
  bool onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) override;
  int32_t commitValue() override;
  void setText(int32_t position, int32_t count, const std::u16string& text);
  void setConstraints(int32_t constraints);
  std::u16string text() const;
  int32_t caret() const;
  int32_t constraints = 0;
  int32_t limit = kNuiMaxText;
  std::u16string plain;  // the text in password mode
  bool password() const { return (constraints & kConstraintPassword) != 0; }
  void showMasked(int32_t caretAt);
};

class NativeTextField : public NativeItem {
 public:
  NativeTextField() : NativeItem(kNuiKindTextField) { formItem = true; }
  bool onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) override;
  int32_t commitValue() override;
  void setText(int32_t position, int32_t count, const std::u16string& text);
  void setConstraints(int32_t constraints);
  std::u16string text() const;
  int32_t caret() const;
  int32_t constraints = 0;
};

// Applies constraints to an edit control (numbers-only, read-only, password character).
void nuiApplyConstraints(HWND edit, int32_t constraints);
// The edit control's text and the text without its selection with the caret.
std::u16string nuiEditText(HWND edit);

// --- single-value items ---
class NativeSpacer : public NativeItem {
 public:
  NativeSpacer() : NativeItem(kNuiKindSpacer) {}
  bool onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) override;
};

enum : int32_t { kAppearancePlain = 0, kAppearanceHyperlink = 1, kAppearanceButton = 2, kAppearanceLabel = 3 };

class NativeStringItem : public NativeItem {
 public:
  explicit NativeStringItem(int32_t kind = kNuiKindStringItem) : NativeItem(kind) { formItem = kind == kNuiKindStringItem; }
  bool onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) override;
  void setText(const std::u16string& text);
  int32_t appearance = kAppearancePlain;
  int32_t available = 0;
  std::u16string text, display;
  HFONT font() const;
};

class NativeImageItem : public NativeItem {
 public:
  NativeImageItem() : NativeItem(kNuiKindImageItem) { formItem = true; }
  bool onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) override;
  void setImage(NuiSurfaceRef image);
  int32_t appearance = kAppearancePlain;
  NuiSurfaceRef image;
};

enum : int32_t { kDateModeDate = 1, kDateModeTime = 2, kDateModeDateTime = 3 };
class NativeDateField : public NativeItem {
 public:
  NativeDateField() : NativeItem(kNuiKindDateField) { formItem = true; }
  bool onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) override;
  int32_t commitValue() override;
  void setMode(int32_t mode);
  void setDate(int64_t millis);
  void applyFormat();
  int64_t millis() const;
  int32_t mode = kDateModeDate;
  bool dateSet = false;
  // Return starts and ends editing: meanwhile up and down step the chosen part of the value
  // and left and right choose the part, instead of moving through the Form.
  bool editing = false;
};

enum : int32_t { kGaugeIndefinite = -1, kContinuousIdle = 0, kIncrementalIdle = 1, kContinuousRunning = 2, kIncrementalUpdating = 3 };
class NativeGauge : public NativeItem {
 public:
  NativeGauge() : NativeItem(kNuiKindGauge) { formItem = true; }
  bool onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) override;
  int32_t commitValue() override;
  void setMaximum(int32_t maximum);
  void setValue(int32_t value);
  void resize();
  void showPosition();
  void changeTo(int32_t value);  // a user change: commit when it differs, then show
  bool interactive = false;
  int32_t maximum = 100, value = 0, step = 0;
  static constexpr UINT_PTR kTimer = 1;
};

// --- custom item ---
class NativeCustomItem : public NativeItem {
 public:
  NativeCustomItem() : NativeItem(kNuiKindCustomItem) { formItem = true; }
  bool onMessage(UINT m, WPARAM w, LPARAM l, LRESULT* r) override;
  void traverseResult(int32_t result, int32_t direction);
  // Width and height by the CustomItem size rule from preferred sizes.
  void sizeByRule(int32_t prefWidth, int32_t prefHeight);
  // The size rule over the preferred sizes the bridge staged for this creation or invalidation.
  void sizeByStagedSizes();
  bool focusIn = false;
  HWND before = nullptr;
  NuiSurfaceRef buffer;
  RECT copy{};
  DWORD lastDrag = 0;
  int32_t lastKey = 0;
};
