/*
 * Hands the command line to run_program, which never returns.
 */
#include "app/program.h"

int main(int argc, char** argv) { sb::run_program(argc, argv); }
