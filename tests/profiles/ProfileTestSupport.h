#pragma once
// A settings file in a temporary folder and a store working on it, for the profile tests.

#include "platform/IniFile.h"
#include "profiles/ProfileStore.h"
#include "tests/support/FakeMessageService.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kestrin::testing {

class SettingsFolder {
  public:
    std::filesystem::path Path() const {
        return std::filesystem::path(dir_.path().toStdString()) / "kestrin.ini";
    }
    void Put(const std::string& text) const { std::ofstream(Path(), std::ios::binary) << text; }
    bool Exists() const { return std::filesystem::exists(Path()); }
    std::string Raw() const {
        std::ifstream in(Path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    /// The file's sections and values one per line, blank lines and line ends dropped, so a
    /// test states exactly which sections and keys are there and in which order.
    std::string Contents() const { return Canonical(Raw()); }

    static std::string Canonical(const std::string& text) {
        std::string out;
        for (const auto& line : platform::ParseIni(text)) {
            if (line.kind == platform::IniLine::Kind::Section) out += "[" + line.section + "]\n";
            if (line.kind == platform::IniLine::Kind::Value)
                out += line.key + "=" + line.value + "\n";
        }
        return out;
    }

  private:
    QTemporaryDir dir_;
};

/// The two built-in profiles exactly as first use writes them.
inline const char* const kBuiltInFile = "[Profiles]\n"
                                        "ActiveProfile=0\n"
                                        "Count=2\n"
                                        "Profile0=Philips Standard\n"
                                        "Profile1=Mir-Tronic\n"
                                        "[Profile0]\n"
                                        "1=0\n2=8\n3=1\n4=1\n5=8\n6=0\n7=2\n8=4\n9=0\n10=1\n"
                                        "11=4\n12=0\n13=0\n14=0\n15=0\n"
                                        "[Profile1]\n"
                                        "1=0\n2=5\n3=1\n4=1\n5=8\n6=1\n7=0\n8=8\n9=0\n10=1\n"
                                        "11=0\n12=0\n13=0\n14=1\n15=0\n";

} // namespace kestrin::testing
