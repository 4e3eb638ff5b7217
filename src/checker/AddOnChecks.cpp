// The add-on script: checked once the shared script rules are in place.
#include "checker/Checks.h"

namespace orvik::checker {

void CheckAddOnScript(Distribution&) {}

}  // namespace orvik::checker
