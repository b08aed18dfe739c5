// Fixture of the include-floor check: a header of the outer folder's own floor (a port).
#pragma once
