// Fixture of the include-floor check: the top floor's header of a path the lowest one has too.
#pragma once
