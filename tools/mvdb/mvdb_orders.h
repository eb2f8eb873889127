#pragma once
// mvdb's order commands:
//   mvdb order import LOCATION FILE [--name ORDER] [--replace]
//   mvdb orders LOCATION [--csv FILE]
// `args` are mvdb's arguments without the program name; each returns the exit status.

#include <iosfwd>
#include <string>
#include <vector>

int RunOrderImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunOrders(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
