// One getopt_long pass over a command's words, driven by the command's table of options.

#include "tool/options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>

namespace tool {

namespace {

// getopt_long reports a table row as its index plus this, clear of '?' and ':'.
constexpr int kFirstRow = 0x100;
constexpr int kHelpRow = 1;

std::string OptionName(const char* word) {
    std::string s = word;
    size_t eq = s.find('=');
    return eq == std::string::npos ? s : s.substr(0, eq);
}

// How many rows a word abbreviates, for telling "unknown" from "ambiguous" apart.
int RowsStartingWith(const std::vector<Option>& table, const std::string& prefix) {
    int n = 0;
    for (const Option& o : table)
        if (std::strncmp(o.name, prefix.c_str(), prefix.size()) == 0) ++n;
    return n;
}

}  // namespace

int UsageError(const std::string& message) {
    std::fprintf(stderr, "marivelle-tool: %s (try --help)\n", message.c_str());
    return kUsageError;
}

Option Flag(const char* name, bool& into, bool value) {
    return {name, false, [&into, value](const std::string&) {
                into = value;
                return true;
            }};
}

Option IntValue(const char* name, long minValue, long maxValue, long& into) {
    return {name, true, [&into, minValue, maxValue](const std::string& v) { return ParseInt(v, minValue, maxValue, into); }};
}

Option SizeValue(const char* name, Size& into, bool& given) {
    return {name, true, [&into, &given](const std::string& v) { return given = ParseSize(v, into); }};
}

Option TextValue(const char* name, std::string& into) {
    return {name, true, [&into](const std::string& v) {
                into = v;
                return true;
            }};
}

bool ParseOptions(const std::vector<std::string>& args, const std::vector<Option>& table, int& exitCode,
                  std::vector<std::string>* operands) {
    std::vector<struct option> longOptions;
    for (size_t i = 0; i < table.size(); ++i)
        longOptions.push_back({table[i].name, table[i].takesValue ? required_argument : no_argument, nullptr,
                               kFirstRow + static_cast<int>(i)});
    longOptions.push_back({"help", no_argument, nullptr, kHelpRow});
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // getopt_long reorders the pointers, so it gets copies of the words.
    std::vector<std::string> words;
    words.reserve(args.size() + 1);
    words.push_back("marivelle-tool");
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    opterr = 0;  // the errors below are the tool's own
    optind = 0;  // a fresh scan, whatever an earlier one left
    for (;;) {
        int row = getopt_long(argc, argv.data(), ":", longOptions.data(), nullptr);
        if (row == -1) break;
        const char* word = argv[optind - 1];
        if (row == kHelpRow) {
            PrintHelp();
            exitCode = 0;
            return false;
        }
        if (row == ':') {
            exitCode = UsageError("option '" + OptionName(word) + "' needs a value");
            return false;
        }
        if (row == '?') {
            if (optopt >= kFirstRow || optopt == kHelpRow)
                exitCode = UsageError("option '" + OptionName(word) + "' takes no value");
            else if (optopt != 0)
                exitCode = UsageError(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
            else if (std::string name = OptionName(word); name.size() > 2 && RowsStartingWith(table, name.substr(2)) > 1)
                exitCode = UsageError("ambiguous option '" + name + "'");
            else
                exitCode = UsageError("unknown option '" + name + "'");
            return false;
        }
        const Option& o = table[static_cast<size_t>(row - kFirstRow)];
        std::string value = optarg ? optarg : "";
        if (!o.apply(value)) {
            exitCode = UsageError("bad value '" + value + "' for --" + o.name);
            return false;
        }
    }
    for (int i = optind; i < argc; ++i) {
        if (!operands) {
            exitCode = UsageError("unexpected argument '" + std::string(argv[i]) + "'");
            return false;
        }
        operands->push_back(argv[i]);
    }
    return true;
}

}  // namespace tool
