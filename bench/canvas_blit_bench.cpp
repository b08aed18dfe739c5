// The Canvas copy to the screen against memcpy: a whole-screen RGB565 BitBlt from a memory DC
// to a shown window's DC (the copy every Canvas flush makes), and a memcpy of the same bytes
// between two buffers of the same size. The window system runs on the virtual clock, so no
// timer fires by itself and a run's instruction count repeats.
//   canvas_blit_bench blit|stretch|flush|memcpy <count>   does that many of one kind (for counting)
//   canvas_blit_bench time <count>                         times each kind, interleaved
// canvas_blit_bench.py runs it under the qemu instruction counter and prints the ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "wce/gdi.h"
#include "wce/window.h"
#include "wce/winmgr.h"

namespace {

constexpr int kWidth = 240, kHeight = 320;

// The window, its DC, and the Canvas's memory DC with a patterned picture.
struct Scene {
  HWND window = nullptr;
  HDC windowDc = nullptr, memoryDc = nullptr;
  HBITMAP bitmap = nullptr;
  std::vector<uint8_t> from, to;  // the memcpy's buffers
};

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
  return s->windowDc != nullptr;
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
    fprintf(stderr, "usage: canvas_blit_bench blit|stretch|flush|memcpy|time <count>\n");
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
    double best[4] = {1e9, 1e9, 1e9, 1e9};
    const char* kinds[4] = {"memcpy", "blit", "stretch", "flush"};
    for (int round = 0; round < 5; ++round) {
      for (int k = 0; k < 4; ++k) best[k] = std::min(best[k], secondsPer(s, kinds[k], count));
    }
    for (int k = 0; k < 4; ++k) printf("time %s %.9f\n", kinds[k], best[k]);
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
