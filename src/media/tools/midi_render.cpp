// Renders a MIDI file to a 44100 Hz stereo WAV file with the built-in synthesizer, for
// listening: zelk_midi_render in.mid out.wav
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "media_render.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s in.mid out.wav\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> midi((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  zelk::media::RenderResult r;
  std::string error;
  if (!zelk::media::renderMidiToWav(midi, argv[2], &r, &error)) {
    fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  printf("%s: %d ms, end of media at %d ms\n", argv[2], r.durationMs, r.endOfMediaMs);
  return 0;
}
