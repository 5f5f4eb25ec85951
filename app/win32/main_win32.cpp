/*
 * Enters the program on Windows and passes run_program no command-line arguments.
 */
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "app/program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { sb::run_program(0, nullptr); }
