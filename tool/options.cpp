// The tool's side of option parsing: its help and its one-line errors.

#include "tool/options.h"

#include <cstdio>

namespace tool {

// Translates the shared parser's outcome into an exit code and output: help goes to standard
// output with 0, an error to standard error with kUsageError. ParseOptions sets exitCode only when
// it returns false.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "marivelle-tool: %s (try --help)\n", message.c_str());
    return kUsageError;
}

Option SizeValue(const char* name, Size& into, bool& given) {
    // Both references are kept in the option, so the caller's variables must outlive the table.
    return {name, true, [&into, &given](const std::string& v) { return given = ParseSize(v, into); }};
}

bool ParseOptions(const std::vector<std::string>& args, const std::vector<Option>& table, int& exitCode,
                  std::vector<std::string>* operands) {
    std::string error;
    switch (plat::ParseCommandLine(args, table, false, error, operands)) {
    case plat::CommandLine::Ok: return true;
    case plat::CommandLine::Help:
        PrintHelp();
        exitCode = 0;
        return false;
    case plat::CommandLine::Error: break;
    }
    exitCode = UsageError(error);
    return false;
}

}  // namespace tool
