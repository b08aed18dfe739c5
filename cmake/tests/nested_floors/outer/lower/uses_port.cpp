// Fixture of the include-floor check: the one include that runs up, from a sub-floor to its
// parent folder's header (port.h).
#include "lower_api.h"
#include "port.h"
