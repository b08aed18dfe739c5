// Process entry of the runtime. For now it states the command line it accepts; the start-up
// sequence (properties, single instance, options, VM thread) is built on top of it.
#include <cstdio>

namespace {

// Prints the options of the native layer; everything else goes to the application manager.
void printUsage() {
  std::printf(
      "Usage: zelk [options] [application manager arguments]\n"
      "  -ginstall <url>      install a suite (handed to a running instance)\n"
      "  -tck <url>           run the compatibility test runner (also -autotest)\n"
      "  -tck1 [<url>]        run one compatibility test\n"
      "  -D<key>=<value>      set a system property\n"
      "  -heapsize <n>[K|M]   memory the start-up check asks for\n"
      "  -orientation <deg>   display orientation: 0, 90, 180 or 270\n"
      "  -help                this text\n");
}

}  // namespace

int main(int argc, char** argv) {
  printUsage();
  return 0;
}
