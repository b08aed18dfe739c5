// Fixture of the include-floor check: a header of the sub-floor below the outer folder.
#pragma once
