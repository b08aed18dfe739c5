// Process entry of the runtime: links the window parts and the Java side with the device
// port, joins the arguments back into the one command line that the start-up splits (quoting
// those that are empty or hold blanks, line breaks or quotes), then runs the start-up.
#include <string>

#include "wce/text.h"
#include "zelk_os.h"
#include "zelk_vm_links.h"
#include "zelk_window_links.h"

int main(int argc, char** argv) {
  std::u16string line;
  for (int i = 1; i < argc; i++) {
    if (i > 1) line.push_back(u' ');
    line += OPL_os_quoteArgument(wce::fromUtf8(argv[i]));
  }
  OPL_ui_linkWithPort();
  OPL_vm_linkWithPort(nullptr);
  return OPL_os_winMain(line.c_str());
}
