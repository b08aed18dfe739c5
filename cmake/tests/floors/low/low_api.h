// Fixture of the include-floor check: a header of the lowest floor.
#pragma once
