// Thin program entry: the start-up order lives in the engine library.
#include "app/startup.h"

int main(int argc, char** argv) {
    return morrow::runEngine(argc, argv);
}
