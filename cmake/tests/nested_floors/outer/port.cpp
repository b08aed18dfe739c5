// Fixture of the include-floor check: the outer folder includes its own header and its lower sub-floor's.
#include "lower_api.h"
#include "port.h"
