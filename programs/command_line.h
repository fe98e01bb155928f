// Options of the programs' command lines: a table of options per program or command, applied
// by one getopt_long pass ("--opt value" and "--opt=value"), with one-line errors.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

struct CommandOption {
    const char* name;  // without the leading "--"
    bool takesValue;
    // Applies the option (`value` is empty for a flag); false when the value is refused.
    std::function<bool(const std::string& value)> apply;
};

enum class CommandLine { Ok, Help, Error };

// Applies `args` (the words to parse, without the program name) by `table`; "--help" is in
// every table. With `singleDash`, "-opt" means "--opt" as well, as display modes are
// traditionally called. Words that are not options go to `operands` when the caller takes
// any, else they are an error. On Error, `error` holds one line without the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<CommandOption>& table,
                             bool singleDash, std::string& error, std::vector<std::string>* operands = nullptr);

// A decimal whole number within the limits, the whole text and nothing else.
bool ParseWholeNumber(const std::string& text, long minValue, long maxValue, long& out);

CommandOption FlagOption(const char* name, bool& into, bool value = true);
CommandOption NumberOption(const char* name, long minValue, long maxValue, long& into);
CommandOption TextOption(const char* name, std::string& into);

}  // namespace plat
