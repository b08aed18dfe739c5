// Fixture of the include-floor check: the one include that runs up (high_api.h).
#include <vector>

#include "high_api.h"
#include "low_api.h"
#include "sub/shared.h"
