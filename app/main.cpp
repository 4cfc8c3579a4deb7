/*
 * The process's exit code is whatever ProgramStart returns.
 */
#include "app/program_start.h"

int main() { return ProgramStart(); }
