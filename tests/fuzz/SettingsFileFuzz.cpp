// The settings file object on any file: a value written reads back as written (trimmed and cut
// as every read is), every other key keeps its value, comments stay, and an erased section is
// gone while the others stay.

#include "FuzzCheck.h"

#include "platform/IniFile.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

namespace {

using kestrin::fuzz::Require;
using kestrin::platform::IniFile;
using kestrin::platform::IniLine;
using kestrin::platform::SameName;

// The process id in the name keeps fuzzers that run side by side from writing over each other's
// file.
std::filesystem::path ScratchFile() {
    // A tmpfs where there is one: each write syncs the file, which a disk makes slow.
    const std::filesystem::path shm = "/dev/shm";
    // With an error code passed, is_directory returns false instead of throwing where the folder
    // does not exist, and the temporary folder is taken.
    std::error_code ec;
    const auto folder =
        std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    return folder / ("kestrin-fuzz-settings-" + std::to_string(::getpid()) + ".ini");
}

// Strips spaces and tabs only, so a carriage return stays. For " a b\t" first is 1 and the last
// kept character is at 3, which gives the 3 characters "a b".
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool NoLineEnd(std::string_view s) {
    return s.find_first_of("\r\n") == std::string_view::npos;
}

// Names that a file can hold as they are: a header "[name]" and a line "key=value".
bool Writable(std::string_view section, std::string_view key) {
    return NoLineEnd(section) && section.find(']') == std::string_view::npos &&
           Trim(section) == section && !key.empty() && NoLineEnd(key) &&
           key.find('=') == std::string_view::npos && Trim(key) == key &&
           key.find_first_of(";#[") != 0;
}

using Pairs = std::map<std::pair<std::string, std::string>, std::string>;

// The lines supply only the names; the values come from the file object. A key that occurs twice
// ends as one entry, and a key the object no longer finds gets the marker text.
Pairs ReadEveryPair(const IniFile& ini, const std::vector<IniLine>& lines) {
    Pairs values;
    for (const IniLine& line : lines) {
        if (line.kind != IniLine::Kind::Value) continue;
        // The marker is written as two literals because a hex escape takes every hex digit after
        // it: in one literal the "ab" of "absent" would become part of the escape.
        values[{line.section, line.key}] = ini.ReadString(line.section, line.key,
                                                          "\x01"
                                                          "absent");
    }
    return values;
}

std::size_t Comments(const std::vector<IniLine>& lines) {
    std::size_t n = 0;
    for (const IniLine& line : lines)
        n += line.kind == IniLine::Kind::Comment;
    return n;
}

// Parses the file independently of the IniFile object, so the checks see what is really on disk.
// Binary mode keeps the line ends as they were written.
std::vector<IniLine> Parse(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string_view view = text;
    // The parser gets the text without a UTF-8 byte order mark. A text shorter than three bytes is
    // no problem: substr just returns what there is.
    if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    return kestrin::platform::ParseIni(view);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path file = ScratchFile();
    kestrin::fuzz::Input input(data, size);
    // The input is laid out as one byte for the action, four for the number, then three lines for
    // section, key and value; whatever follows becomes the file's content. Changing this order
    // gives saved inputs another meaning.
    const std::uint8_t action = input.Byte();
    const std::int32_t number = static_cast<std::int32_t>(input.Word());
    const std::string section(input.Until('\n'));
    const std::string key(input.Until('\n'));
    const std::string value(input.Until('\n'));
    {
        // The stream lives in a block of its own so that it is flushed and closed before the file
        // is read below.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << input.Rest();
    }
    IniFile ini(file);
    const std::vector<IniLine> before = Parse(file);
    for (std::size_t i = 0; i < before.size(); ++i) {
        Require(before[i].number == static_cast<int>(i + 1), "lines are numbered from 1");
    }
    // Taken before any change, as the reference for the comparison at the end.
    const Pairs old = ReadEveryPair(ini, before);
    // Names the file cannot hold end the run here, after the parsing and reading checks have
    // already run on the content.
    if (!Writable(section, key)) return 0;

    try {
        switch (action % 3) {
        case 0: {
            ini.WriteString(section, key, value);
            // Trimmed first, then cut to 255 characters: two blanks and 300 letters must read back
            // as the first 255 letters.
            std::string expected(Trim(value));
            if (expected.size() > 255) expected.resize(255);
            if (NoLineEnd(value)) {
                Require(ini.ReadString(section, key,
                                       "\x01"
                                       "absent") == expected,
                        "a written text reads back");
            }
            break;
        }
        case 1:
            ini.WriteInteger(section, key, number);
            // The default always differs from the number written (1 for 0, otherwise 0), so a key
            // that was not stored cannot pass by falling back to it.
            Require(ini.ReadInteger(section, key, number == 0 ? 1 : 0) == number,
                    "a written number reads back");
            Require(ini.ReadBool(section, key, number == 0) == (number != 0),
                    "a number reads as a Boolean");
            break;
        default:
            ini.EraseSection(section);
            Require(!ini.SectionExists(section), "an erased section is gone");
            break;
        }
    } catch (const std::exception& e) {
        Require(false, e.what());
    }
    // Until splits at "\n" only, so a value can still hold "\r". The comparisons below are skipped
    // for it.
    if (action % 3 == 0 && !NoLineEnd(value)) return 0;

    const std::vector<IniLine> after = Parse(file);
    // Reads the names found before the change, not those in the new file, so each name in old is
    // also in now and at() finds it.
    const Pairs now = ReadEveryPair(ini, before);
    for (const auto& [name, was] : old) {
        // Compared with SameName rather than ==, so a key that the file spells differently but
        // SameName treats as equal counts as the one written.
        const bool written = SameName(name.first, section) && SameName(name.second, key);
        const bool erased = action % 3 == 2 && SameName(name.first, section);
        if (written || erased) continue;
        Require(now.at(name) == was, "every other key keeps its value");
    }
    // Left out after an erase, where the number of comments is not held to stay the same.
    if (action % 3 != 2) Require(Comments(after) == Comments(before), "comments stay");
    return 0;
}
