// Command-line options of marivelle-tool: each command lists its options in a table (see
// programs/command_line.h); new options are new table rows.
#pragma once

#include <string>
#include <vector>

#include "programs/command_line.h"
#include "tool/tool.h"

namespace tool {

constexpr int kUsageError = 2;

using Option = plat::CommandOption;

inline Option Flag(const char* name, bool& into, bool value = true) { return plat::FlagOption(name, into, value); }
inline Option IntValue(const char* name, long minValue, long maxValue, long& into) {
    return plat::NumberOption(name, minValue, maxValue, into);
}
inline Option TextValue(const char* name, std::string& into) { return plat::TextOption(name, into); }
Option SizeValue(const char* name, Size& into, bool& given);

// Applies `args` (the words after the command) by `table`; "--help" is in every table.
// Words that are not options go to `operands` when the command takes any, else they are an
// error. Returns true to go on; false when the command is done and must end with
// `exitCode`: 0 after printing the help, kUsageError after printing a one-line error.
bool ParseOptions(const std::vector<std::string>& args, const std::vector<Option>& table, int& exitCode,
                  std::vector<std::string>* operands = nullptr);

// Prints "marivelle-tool: MESSAGE (try --help)" to standard error and returns kUsageError.
int UsageError(const std::string& message);
void PrintHelp();
void PrintVersion();

}  // namespace tool
