// The Canvas copy to the screen and the GUI's fills against memcpy and memset: a whole-screen
// RGB565 BitBlt from a memory DC to a shown window's DC (the copy every Canvas flush makes),
// the whole flush as a game makes it (the form window's copy of the Canvas image, asked for by
// FormDlg_blit, presented to the screen), a FillRect of a whole 240x320 surface, and a memcpy
// and a memset of the same bytes. The window system runs on the virtual clock, so no timer
// fires by itself and a run's instruction count repeats.
//   canvas_blit_bench <kind> <count>   does that many of one kind (for counting)
//   canvas_blit_bench time <count>     times each kind, interleaved
// canvas_blit_bench.py runs it under the qemu instruction counter and prints the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formdlg.h"
#include "nativeui_host.h"
#include "nativeui_java.h"
#include "wce/gdi.h"
#include "wce/window.h"
#include "wce/winmgr.h"

namespace {

constexpr int kWidth = 240, kHeight = 320;

// The window, its DC, and the Canvas's memory DC with a patterned picture; the form window
// showing a full-screen Canvas and the Canvas image's pixels.
struct Scene {
  HWND window = nullptr;
  HDC windowDc = nullptr, memoryDc = nullptr;
  HBITMAP bitmap = nullptr;
  HBRUSH brush = nullptr;         // FillRect's: a colour whose two bytes differ
  std::vector<uint8_t> from, to;  // the memcpy's and memset's buffers
  std::vector<uint16_t> canvas;   // the Canvas image the form window copies
  int32_t canvasImage = 0;        // stands for the Java Image object
};

Scene* gScene = nullptr;
int64_t gClockMs = 1000;  // the blit clock, moved 40 ms a flush so that none is held back

// The Java seam of the form window: only the Canvas image's pixels are read.
int32_t noInt(NuiRef, NuiField) { return 0; }
NuiRef noRef(NuiRef, NuiField) { return nullptr; }
int32_t noStaticInt(NuiStatic) { return 0; }
NuiRef noStaticRef(NuiStatic) { return nullptr; }
int32_t noLength(NuiRef) { return 0; }
NuiRef noElement(NuiRef, int32_t) { return nullptr; }
int32_t noBool(NuiRef, int32_t) { return 0; }
const uint16_t* noChars(NuiRef) { return nullptr; }
NuiRef noString(const uint16_t*, int32_t) { return nullptr; }
int32_t noWrite(NuiRef, const uint16_t*, int32_t) { return 0; }
int32_t noDrawnBox(NuiRef, int32_t*) { return -1; }
int32_t noDrawnParts(NuiRef, int32_t*, NuiParts* parts) {
  parts->count = 0;
  return -1;
}
void noGiveBack(NuiRef, const int32_t*) {}
bool noHeldFrame(NuiPixels*, int32_t*) { return false; }
void noDrop() {}
bool canvasPixels(NuiRef, NuiPixels* out) {
  *out = NuiPixels{gScene->canvas.data(), kWidth * 2, kWidth, kHeight};
  return true;
}
int64_t blitClock() { return gClockMs; }

// Shows a full-screen Canvas in the form window; false when it cannot be made.
bool makeCanvasForm(Scene* s) {
  static const NuiJavaPort java{noInt, noRef, noStaticInt, noStaticRef, noLength, noElement,
                                noBool, noLength, noChars, canvasPixels, noString, noWrite, noDrawnBox,
                                noGiveBack, noGiveBack, noHeldFrame, noDrop, noDrawnParts};
  NativeUi_setJavaPort(&java);
  NuiHostPort host{};
  host.currentTimeMillis = blitClock;
  NativeUi_setHostPort(&host);
  if (!FormDlg_createWindow(nullptr)) return false;
  FormDlg_show(1, kNuiKindCanvas);
  FormDlg_setFullScreen(1, 1);
  s->canvas.resize(static_cast<size_t>(kWidth) * kHeight);
  for (size_t i = 0; i < s->canvas.size(); ++i) s->canvas[i] = static_cast<uint16_t>(i * 40503u >> 3);
  return true;
}

// The default window procedure, for the bench window's class.
LRESULT benchProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefGuiProcW(hwnd, message, wParam, lParam);
}

// Builds the scene on the headless screen; false when the window system refuses.
bool makeScene(Scene* s) {
  setenv("ZELK_SCREEN", "headless", 1);
  setenv("ZELK_SCREEN_SIZE", "240x320", 1);
  wce::useVirtualClock(true);
  WNDCLASSW wc{};
  wc.lpfnWndProc = benchProc;
  wc.lpszClassName = u"CanvasBlitBench";
  RegisterClassW(&wc);
  s->window = CreateWindowExW(0, u"CanvasBlitBench", u"bench", WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
  if (!s->window) return false;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = kWidth;
  bi.bmiHeader.biHeight = -kHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 16;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  s->bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!s->bitmap || !bits) return false;
  auto* px = static_cast<uint16_t*>(bits);
  for (int i = 0; i < kWidth * kHeight; ++i) px[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  s->memoryDc = CreateCompatibleDC(nullptr);
  SelectObject(s->memoryDc, s->bitmap);
  s->windowDc = GetDC(s->window);
  s->from.assign(static_cast<size_t>(kWidth) * kHeight * 2, 0x5A);
  s->to.assign(s->from.size(), 0);
  s->brush = CreateSolidBrush(RGB(0x10, 0x40, 0x80));
  gScene = s;
  return s->windowDc != nullptr && s->brush != nullptr && makeCanvasForm(s);
}

// One operation of a kind; false for an unknown kind.
bool once(Scene& s, const char* kind) {
  if (strcmp(kind, "blit") == 0) {
    BitBlt(s.windowDc, 0, 0, kWidth, kHeight, s.memoryDc, 0, 0, SRCCOPY);
  } else if (strcmp(kind, "stretch") == 0) {
    // A quarter-size Canvas doubled to the whole screen.
    StretchBlt(s.windowDc, 0, 0, kWidth, kHeight, s.memoryDc, 0, 0, kWidth / 2, kHeight / 2, SRCCOPY);
  } else if (strcmp(kind, "flush") == 0) {
    // The whole flush: a fresh window DC, the copy, and its release presenting to the screen.
    HDC dc = GetDC(s.window);
    BitBlt(dc, 0, 0, kWidth, kHeight, s.memoryDc, 0, 0, SRCCOPY);
    ReleaseDC(s.window, dc);
  } else if (strcmp(kind, "canvasflush") == 0) {
    // A game's flushGraphics: the form window copies the Canvas image and presents it.
    gClockMs += 40;
    FormDlg_blit(&s.canvasImage, 0, 0, kWidth, kHeight);
  } else if (strcmp(kind, "fill") == 0) {
    RECT all{0, 0, kWidth, kHeight};
    FillRect(s.memoryDc, &all, s.brush);
  } else if (strcmp(kind, "memset") == 0) {
    memset(s.to.data(), s.to[5] | 0x21, s.to.size());
  } else if (strcmp(kind, "memcpy") == 0) {
    memcpy(s.to.data(), s.from.data(), s.to.size());
    // Keeps the copy from being optimised away.
    s.from[s.to[7] & 1] ^= 1;
  } else {
    return false;
  }
  return true;
}

// Seconds per operation of a kind over `count` operations.
double secondsPer(Scene& s, const char* kind, int count) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) once(s, kind);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || atoi(argv[2]) <= 0) {
    fprintf(stderr, "usage: canvas_blit_bench blit|stretch|flush|canvasflush|fill|memcpy|memset|time <count>\n");
    return 2;
  }
  Scene s;
  if (!makeScene(&s)) {
    fprintf(stderr, "canvas_blit_bench: the window system refused the bench window\n");
    return 1;
  }
  int count = atoi(argv[2]);
  if (strcmp(argv[1], "time") == 0) {
    // Interleaved rounds; the best round of each kind.
    const char* kinds[] = {"memcpy", "blit", "stretch", "flush", "canvasflush", "memset", "fill"};
    constexpr int n = sizeof kinds / sizeof kinds[0];
    double best[n];
    for (double& b : best) b = 1e9;
    for (int round = 0; round < 5; ++round) {
      for (int k = 0; k < n; ++k) best[k] = std::min(best[k], secondsPer(s, kinds[k], count));
    }
    for (int k = 0; k < n; ++k) printf("time %s %.9f\n", kinds[k], best[k]);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    if (!once(s, argv[1])) {
      fprintf(stderr, "canvas_blit_bench: unknown kind %s\n", argv[1]);
      return 2;
    }
  }
  printf("done %s %d\n", argv[1], count);
  return 0;
}
