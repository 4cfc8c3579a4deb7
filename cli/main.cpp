/*
 * Passes the arguments, without the program name, to the batch command.
 */
#include <string>
#include <vector>

#include "cli/batch_command.h"

int main(int argc, char** argv) {
  return RunBatchCommand(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
