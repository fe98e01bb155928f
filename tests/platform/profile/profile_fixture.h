// A private Windows directory for each profile test: MARIVELLE_WINDIR points into a fresh
// temporary folder, and the environment and overrides are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "platform/profile/profile.h"
#include "platform/win16.h"

namespace profile_test {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // A null `value` unsets the variable. The old text is copied because setenv may invalidate the
    // pointer getenv gave; an empty `old_` means the variable was unset, which differs from being
    // set to an empty string.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array.
        char pattern[] = "/tmp/marivelle-profile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Only named here, not created: tests of missing profiles rely on that, and PutFile makes
        // the directory when one is needed.
        windir_ = root_ / "windows";
        env_.emplace("MARIVELLE_WINDIR", windir_.c_str());
    }
    // Overrides belong to the process, not to the test's directory, so they would otherwise answer
    // reads in the next test.
    void TearDown() override {
        plat::profile::ClearOverrides();
        env_.reset();
        std::filesystem::remove_all(root_);
    }

    std::filesystem::path FilePath(const std::string& name = "control.ini") const { return windir_ / name; }

    void PutFile(const std::string& text, const std::string& name = "control.ini") const {
        std::filesystem::create_directories(windir_);
        // Binary mode keeps CR, LF and zero bytes as given. The temporary stream closes at the end
        // of the statement, so the text is flushed before the code under test opens the file.
        std::ofstream(FilePath(name), std::ios::binary) << text;
    }
    std::string FileText(const std::string& name = "control.ini") const {
        std::ifstream in(FilePath(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::set<std::string> DirEntries() const {
        std::set<std::string> names;
        if (!std::filesystem::exists(windir_)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(windir_))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::string Get(const char* section, const char* key, const char* fallback = "<default>",
                    const char* file = "control.ini") const {
        // Room for 511 characters and the terminator; a longer value comes back cut.
        char buffer[512];
        GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, file);
        return buffer;
    }

    std::filesystem::path root_;
    std::filesystem::path windir_;
    std::optional<ScopedEnv> env_;
};

}  // namespace profile_test
