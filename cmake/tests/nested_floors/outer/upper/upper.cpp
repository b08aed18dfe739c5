// Fixture of the include-floor check: the sub-floor above the outer folder includes down.
#include "lower_api.h"
#include "port.h"
