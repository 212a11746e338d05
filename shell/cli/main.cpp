// tarvolen-cli: runs a Tarvolen world without a display, for experiments and
// scripting. The program is runner_main, which the tests call too.
#include "shell/cli/runner_main.h"

int main(int argc, char** argv) { return runner_main(argc, argv); }
