// mvdb: makes a new settings database for the station.
#include <iostream>
#include <string>
#include <vector>

#include "tools/mvdb/mvdb_command.h"

int main(int argc, char** argv) {
    return RunMvdb(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
