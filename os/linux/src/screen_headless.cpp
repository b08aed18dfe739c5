// The headless screen: shown windows are composed into one RGB565 frame of the screen that
// tests read back; input comes from tests or an input script through the inject functions.
#include "screen_backends.h"
#include "screen_compose.h"

namespace wce {
namespace {

// The composition with nothing beyond it: nobody looks but the tests.
class HeadlessScreen : public ScreenBackend {
 public:
  const char* name() const override { return "headless"; }
  void windowChanged(HWND hwnd, const std::u16string& title, const RECT& rect, bool visible) override {
    composer.windowChanged(hwnd, title, rect, visible);
  }
  void windowDestroyed(HWND hwnd) override { composer.windowDestroyed(hwnd); }
  void raised(HWND hwnd) override { composer.raised(hwnd); }
  void present(HWND hwnd, const Surface& surface, const RECT& dirty) override { composer.present(hwnd, surface, dirty); }
  void presentCopy(HWND hwnd, const uint16_t* from, int stride, const Surface& surface, const RECT& dirty) override {
    composer.presentCopy(hwnd, from, stride, surface, dirty);
  }
  void taskBarChanged(const Surface* band) override { composer.taskBarChanged(band); }
  HWND windowAt(int x, int y) override { return composer.windowAt(x, y); }

  ScreenComposer composer;
};

HeadlessScreen* gHeadless = nullptr;

// The headless screen, made on first use.
HeadlessScreen& headlessScreen() {
  if (!gHeadless) gHeadless = new HeadlessScreen;
  return *gHeadless;
}

}  // namespace

ScreenBackend* createHeadlessBackend() { return &headlessScreen(); }

namespace headless {

uint16_t pixel(int x, int y) { return headlessScreen().composer.pixel(x, y); }

std::vector<uint16_t> frame(int* width, int* height) { return headlessScreen().composer.frame(width, height); }

std::vector<std::u16string> shownTitles() { return headlessScreen().composer.titles(); }

}  // namespace headless
}  // namespace wce
