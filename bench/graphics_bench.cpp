// Rates of the graphics layer, to compare changes: solid and blended fills, opaque and
// masked blits, text, and PNG decoding, in pixels (or characters) per second.
#include <chrono>
#include <cstdio>
#include <vector>

#include "fakeVm.h"
#include "lcduiFont.h"
#include "testImages.h"

namespace {

// Runs body repeatedly for about a quarter of a second; returns units per second.
template <class F>
double rate(double unitsPerCall, F&& body) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  long calls = 0;
  double elapsed = 0;
  // Elapsed time is read only after a whole batch of eight calls, so clock reads add little to
  // short bodies, and even a very slow body runs eight times.
  do {
    for (int i = 0; i < 8; i++) body();
    calls += 8;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < 0.25);
  // With 76800 pixels per call, 1000 calls in 0.25 s give 307.2 million pixels per second.
  return unitsPerCall * calls / elapsed;
}

void report(const char* what, double perSecond, const char* unit) {
  printf("%-28s %10.2f M%s/s\n", what, perSecond / 1e6, unit);
}

}  // namespace

int main() {
  fakeVm_setProperty("com.zelk.imagebufferlimit", "");
  Canvas screen(240, 320);
  report("fill solid", rate(240.0 * 320, [&] { LCDUI_fillRect(&screen.c, 0, 0, 240, 320); }), "px");
  screen.c.alpha = 128;
  report("fill alpha 128", rate(240.0 * 320, [&] { LCDUI_fillRect(&screen.c, 0, 0, 240, 320); }), "px");
  // The context is shared by the later tests, so full alpha must be restored or the blits and text
  // would run with 128.
  screen.c.alpha = 255;

  Canvas sprite(64, 64);
  LCDUI_fillArc(&sprite.c, 0, 0, 64, 64, 0, 360);
  report("blit opaque 64x64", rate(64.0 * 64, [&] {
           LCDUI_drawRegion(&screen.c, sprite.b, nullptr, 0, 0, 64, 64, 0, 10, 10, 0);
         }), "px");
  // Only the transform argument differs from the previous blit (5 instead of 0), so the gap
  // between the two rates is the cost of the transform.
  report("blit rot90 64x64", rate(64.0 * 64, [&] {
           LCDUI_drawRegion(&screen.c, sprite.b, nullptr, 0, 0, 64, 64, 5, 10, 10, 0);
         }), "px");
  // This changes the sprite in place, so the keyed run has to follow the two unkeyed ones.
  sprite.b->flags |= kImageHasMask | kImageKeyColour;
  sprite.b->keyColour = 0xFFFF;
  report("blit keyed 64x64", rate(64.0 * 64, [&] {
           LCDUI_drawRegion(&screen.c, sprite.b, nullptr, 0, 0, 64, 64, 0, 10, 10, 0);
         }), "px");

  LCDUI_fontCacheInit();
  std::vector<uint16_t> text;
  // Widens the 43 characters to 16-bit units, leaving out the terminator.
  for (const char* s = "The quick brown fox jumps over the lazy dog"; *s; s++) text.push_back(*s);
  report("text medium", rate(static_cast<double>(text.size()), [&] {
           LCDUI_drawText(&screen.c, kFaceSystem, 0, kSizeMedium, 2, 100, 0, text.data(),
                          static_cast<int32_t>(text.size()));
         }), "chars");

  PngFixture fixture;
  fixture.width = 176;
  fixture.height = 208;
  fixture.colourType = 2;
  // Each channel gets its own gradient, cut to a byte: at x = 16, y = 16 the channels are 80, 96
  // and 112.
  std::vector<uint8_t> png = makePng(fixture, [](int32_t x, int32_t y, int c) {
    return static_cast<uint32_t>((x * (c + 1) + y * 3 + (x * y >> 4)) & 255);
  });
  report("png decode rgb 176x208", rate(176.0 * 208, [&] {
           // Freeing inside the timed body keeps images from piling up, so the rate includes that
           // cost.
           FakeImage* image = nullptr;
           fakeVm_decode(png.data(), static_cast<int32_t>(png.size()), &image);
           fakeVm_freeImage(image);
         }), "px");
  LCDUI_fontCacheFree();
  return 0;
}
