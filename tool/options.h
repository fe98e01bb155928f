// Command-line options of marivelle-tool: each command lists its options in a table, and one
// getopt_long pass applies them ("--opt value" and "--opt=value") with the tool's one-line
// errors. New options are new table rows.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tool/tool.h"

namespace tool {

constexpr int kUsageError = 2;

struct Option {
    const char* name;  // without the leading "--"
    bool takesValue;
    // Applies the option (`value` is empty for a flag); false when the value is refused.
    std::function<bool(const std::string& value)> apply;
};

Option Flag(const char* name, bool& into, bool value = true);
Option IntValue(const char* name, long minValue, long maxValue, long& into);
Option SizeValue(const char* name, Size& into, bool& given);
Option TextValue(const char* name, std::string& into);

// Applies `args` (the words after the command) by `table`; "--help" is in every table.
// Words that are not options go to `operands` when the command takes any, else they are an
// error. Returns true to go on; false when the command is done and must end with
// `exitCode`: 0 after printing the help, 2 after printing a one-line error.
bool ParseOptions(const std::vector<std::string>& args, const std::vector<Option>& table, int& exitCode,
                  std::vector<std::string>* operands = nullptr);

// Prints "marivelle-tool: MESSAGE (try --help)" to standard error and returns kUsageError.
int UsageError(const std::string& message);
void PrintHelp();
void PrintVersion();

}  // namespace tool
