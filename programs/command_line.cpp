// One getopt_long pass over a command line, driven by a table of options.

#include "programs/command_line.h"

#include <getopt.h>

#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

// getopt_long reports a table row as its index plus this, clear of '?' and ':'.
constexpr int kFirstRow = 0x100;
// Table rows count up from 0x100, so row 3 comes back as 0x103 and cannot collide with this value.
constexpr int kHelpRow = 1;

// Cuts at the first '=', so "--size=3" gives "--size"; with no '=' the whole word is kept.
std::string OptionName(const char* word) {
    std::string s = word;
    return s.substr(0, s.find('='));
}

// How many rows a name abbreviates, to tell "unknown" from "ambiguous".
int RowsStartingWith(const std::vector<CommandOption>& table, const std::string& prefix) {
    int n = 0;
    for (const CommandOption& o : table)
        if (std::strncmp(o.name, prefix.c_str(), prefix.size()) == 0) ++n;
    return n;
}

}  // namespace

// Options are applied as the scan meets them, so a later Error or Help does not undo the values
// already stored by earlier ones.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::vector<CommandOption>& table,
                             bool singleDash, std::string& error, std::vector<std::string>* operands) {
    std::vector<struct option> longOptions;
    for (size_t i = 0; i < table.size(); ++i)
        longOptions.push_back({table[i].name, table[i].takesValue ? required_argument : no_argument, nullptr,
                               kFirstRow + static_cast<int>(i)});
    longOptions.push_back({"help", no_argument, nullptr, kHelpRow});
    // getopt_long finds the end of the array by this all-zero row.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt_long reorders the pointers, so it gets copies of the words.
    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    // The scan starts at the second word, so this one stands where a program name would be.
    words.push_back("program");
    words.insert(words.end(), args.begin(), args.end());
    // Pointers are taken only once the list of words is complete; growing it afterwards could
    // leave them dangling.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    opterr = 0;  // the errors below are the caller's own
    optind = 0;  // a fresh scan, whatever an earlier one left
    for (;;) {
        // The leading ':' makes a missing value come back as ':' instead of '?', which keeps the
        // two errors apart.
        int row = singleDash ? getopt_long_only(argc, argv.data(), ":", longOptions.data(), nullptr)
                             : getopt_long(argc, argv.data(), ":", longOptions.data(), nullptr);
        if (row == -1) break;
        const char* word = argv[optind - 1];
        if (row == kHelpRow) return CommandLine::Help;
        if (row == ':') {
            error = "option '" + OptionName(word) + "' needs a value";
            return CommandLine::Error;
        }
        if (row == '?') {
            std::string name = OptionName(word);
            // For '?', optopt holds the row's own number when a flag was given "=value", the
            // character for an unknown short option, and 0 for a long name that is unknown or
            // ambiguous.
            if (optopt >= kFirstRow || optopt == kHelpRow)
                error = "option '" + name + "' takes no value";
            else if (optopt != 0)
                error = std::string("unknown option '-") + static_cast<char>(optopt) + "'";
            else if (size_t dashes = name.find_first_not_of('-');
                     dashes != std::string::npos && RowsStartingWith(table, name.substr(dashes)) > 1)
                error = "ambiguous option '" + name + "'";
            else
                error = "unknown option '" + name + "'";
            return CommandLine::Error;
        }
        const CommandOption& o = table[static_cast<size_t>(row - kFirstRow)];
        std::string value = optarg ? optarg : "";
        if (!o.apply(value)) {
            error = "bad value '" + value + "' for --" + o.name;
            return CommandLine::Error;
        }
    }
    // getopt_long normally moves the non-option words behind the options, so those left start at
    // optind; words after "--" land here too.
    for (int i = optind; i < argc; ++i) {
        if (!operands) {
            error = "unexpected argument '" + std::string(argv[i]) + "'";
            return CommandLine::Error;
        }
        operands->push_back(argv[i]);
    }
    return CommandLine::Ok;
}

bool ParseWholeNumber(const std::string& text, long minValue, long maxValue, long& out) {
    // Empty text must be refused here, since strtol would return 0 with `end` on the terminator
    // and pass the test below.
    if (text.empty() || text.size() > 12) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // For "12x" `end` stops at the 'x', so the text is refused; both limits are themselves
    // allowed.
    if (!end || *end != 0 || v < minValue || v > maxValue) return false;
    out = v;
    return true;
}

// The lambda keeps a reference, so `into` must outlive the returned option; the same holds for the
// two builders below.
CommandOption FlagOption(const char* name, bool& into, bool value) {
    return {name, false, [&into, value](const std::string&) {
                into = value;
                return true;
            }};
}

CommandOption NumberOption(const char* name, long minValue, long maxValue, long& into) {
    // A refused number leaves `into` as it was, because ParseWholeNumber writes only after its
    // checks.
    return {name, true,
            [&into, minValue, maxValue](const std::string& v) { return ParseWholeNumber(v, minValue, maxValue, into); }};
}

CommandOption TextOption(const char* name, std::string& into) {
    return {name, true, [&into](const std::string& v) {
                into = v;
                return true;
            }};
}

}  // namespace plat
