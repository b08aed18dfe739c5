// Display orientation through the platform's display settings: queried in test mode for the
// orientation field, changed at once. Platform values 0, 1, 2, 4 are 0, 90, 180, 270 degrees.
#include "wince_utils.h"

#include "wce/window.h"

namespace {

// The settings record asking for the orientation field.
DEVMODEW orientationRecord() {
  DEVMODEW mode{};
  mode.dmSize = sizeof(DEVMODEW);
  mode.dmFields = DM_DISPLAYORIENTATION;
  return mode;
}

}  // namespace

extern "C" int32_t OPL_os_getDisplayOrientation() {
  DEVMODEW mode = orientationRecord();
  if (ChangeDisplaySettingsEx(nullptr, &mode, nullptr, CDS_TEST, nullptr) != DISP_CHANGE_SUCCESSFUL) return 0;
  switch (mode.dmDisplayOrientation) {
    case DMDO_90: return 90;
    case DMDO_180: return 180;
    case DMDO_270: return 270;
    default: return 0;
  }
}

extern "C" int32_t OPL_os_setDisplayOrientation(int32_t degrees) {
  DEVMODEW mode = orientationRecord();
  switch (degrees) {
    case 0: mode.dmDisplayOrientation = DMDO_0; break;
    case 90: mode.dmDisplayOrientation = DMDO_90; break;
    case 180: mode.dmDisplayOrientation = DMDO_180; break;
    case 270: mode.dmDisplayOrientation = DMDO_270; break;
    default: return 0;
  }
  return ChangeDisplaySettingsEx(nullptr, &mode, nullptr, 0, nullptr) == DISP_CHANGE_SUCCESSFUL ? 1 : 0;
}
