// Fixture of the include-floor check: a header whose path the top floor repeats.
#pragma once
