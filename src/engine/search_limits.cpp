#include "engine/search_limits.h"

namespace morrow {

SearchLimits searchLimits;

}  // namespace morrow
