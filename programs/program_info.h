// What every program of the package answers to --help and --version, before anything else
// looks at its command line.
#pragma once

namespace plat {

// The package's version, as the build was configured ("1.0.0").
const char* ProgramVersion();

// When the only word after the program name is "--help" or "--version", prints the help text
// or "NAME (Marivelle) VERSION" to standard output and returns true.
bool AnswerInfoOption(int argc, char** argv, const char* name, const char* help);

}  // namespace plat
