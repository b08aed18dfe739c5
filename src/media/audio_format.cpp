// The check of PCM input formats: what passes here the voices can convert without surprises.
#include "audio_format.h"

namespace zelk::media {

PcmFormat PcmFormat::make(int32_t channels, int32_t rate, int32_t bits) {
  PcmFormat f;
  f.channels = channels;
  f.rate = rate;
  f.bits = bits;
  // Two channels of 16 bits give 4 bytes per frame; another bit depth, or a channel count of zero
  // or less, gives 0.
  f.blockAlign = (bits == 8 || bits == 16) && channels > 0 ? channels * bits / 8 : 0;
  return f;
}

bool checkPcmFormat(const PcmFormat& f, std::string* error) {
  const char* why = nullptr;
  // Channels and bits are vetted before the block align test multiplies them, so that product
  // cannot overflow. The first test that fails supplies the reason.
  if (f.channels != 1 && f.channels != 2) {
    why = "channel count must be 1 or 2";
  } else if (f.rate <= 0 || static_cast<uint32_t>(f.rate) > kMaxInputRate) {
    why = "sample rate out of range";
  } else if (f.bits != 8 && f.bits != 16) {
    why = "bits per sample must be 8 or 16";
  } else if (f.blockAlign != f.channels * f.bits / 8) {
    why = "block align does not match channels and bits";
  }
  if (why != nullptr && error != nullptr) *error = why;
  return why == nullptr;
}

}  // namespace zelk::media
