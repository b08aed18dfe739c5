// Fixture of the include-floor check: includes down and of a path both floors hold, none flagged.
#include "low_api.h"
#include "sub/shared.h"
