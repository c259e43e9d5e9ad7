#include "app/startup.h"

namespace morrow {

int runEngine(int, char**) {
    return 0;
}

}  // namespace morrow
