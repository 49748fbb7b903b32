/*
 * Hands the command line to KelvadraMain and returns its result as the exit code.
 */
#include "ui/startup.h"

int main(int argc, char **argv) { return ui::KelvadraMain(argc, argv); }
