// Fixture of the include-floor check: a header of the top floor.
#pragma once
