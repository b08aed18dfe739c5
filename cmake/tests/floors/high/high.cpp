// Fixture of the include-floor check: the top floor includes its own header and one below.
#include "high_api.h"
#include "low_api.h"
