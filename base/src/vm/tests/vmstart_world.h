// Test support of the VM start: a synthetic image with two initialised classes and a start
// class made of the hand-written methods of vmstart_fixtures.S, and the natives those methods
// call (log, print the arguments through the console line, exit, throw).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "startimage.h"
#include "vmstart.h"

namespace vstest {

// What the natives saw and do: the log of initialisers ("A5": class A on a thread of
// priority 5, '!' for the VM thread), and the exit codes main asks for, in turn (the last
// one repeats).
extern std::string g_log;
extern std::vector<int32_t> g_exitCodes;
extern size_t g_exitIndex;
// Collections counted by the heap when vs_collect last ran.
extern uint32_t g_collections;

// A synthetic image: app.First (initialiser A, which locks an image String), app.Second
// (initialiser B) and app.Main whose main prints the arguments and exits, or (throwing)
// calls fail(), which throws a RuntimeException "boom"; and the exception classes a start
// requires.
struct World {
  zelk::test::ImageBuilder b;
  zelk::StartImage start;
  // more adds classes before the image is finished.
  explicit World(bool throwing, const std::function<void(zelk::test::ImageBuilder&)>& more = {});
};

}  // namespace vstest
