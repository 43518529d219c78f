#pragma once
// Command and receive files: plain text, one command or result line per text line.

#include "console/CommandLanguage.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::console {

inline constexpr const char* kCommandFileFilter = "I2C files [*.iic]|*.iic|All files [*.*]|*.*";
inline constexpr const char* kCommandFileExtension = "iic";
inline constexpr std::size_t kMaxFileLineLength = 255;

/// One line as CommandTextSplitter hands it on.
struct SplitLine {
    std::string text;              ///< the line's first bytes, as many as the splitter keeps
    std::size_t length = 0;        ///< how many bytes the whole line had
    bool cutLosesCommands = false; ///< after its 255th byte stand more than blanks or a comment
};

/// The line rules of a command file on bytes as they arrive, so that a reader can run each
/// line once its end is there and never holds more than one line: a line ends at CR, CR LF or
/// LF, and a NUL or Ctrl-Z ends the text. A line keeps its first `keep` bytes; of the rest
/// only its length and whether it holds commands are counted.
class CommandTextSplitter {
  public:
    enum class Step {
        More, ///< the byte belongs to the line being read
        Line, ///< the byte ended a line: TakeLine() hands it on
        End,  ///< a NUL or Ctrl-Z ended the text; later bytes are not looked at
    };

    explicit CommandTextSplitter(std::size_t keep) : keep_(keep) {}

    Step Add(char c);
    /// The line that the last Step::Line ended.
    SplitLine TakeLine();
    /// At the end of the input: the last line, if it had no line end.
    std::optional<SplitLine> Finish();

    /// The 0-based number of the line being read (the next one after a Step::Line).
    int LineNumber() const { return lineNumber_; }
    /// The NUL or Ctrl-Z that ended the text, once Add() returned Step::End.
    char EndCharacter() const { return endCharacter_; }

  private:
    SplitLine Close();

    std::size_t keep_;
    SplitLine current_;
    LineCutJudge judge_;
    SplitLine done_;
    bool open_ = false;    // a line has begun that no line end has closed yet
    bool afterCr_ = false; // an LF now only completes the CR LF before it
    bool ended_ = false;
    char endCharacter_ = 0;
    int lineNumber_ = 0;
};

/// Where a NUL or a Ctrl-Z ended a text before its last byte.
struct TextEndMark {
    int line = 0;       ///< 0-based: the line the character stands in
    char character = 0; ///< '\0' or '\x1A'
};

/// A command file's lines with what reading them changed: lines cut at 255 bytes that held
/// commands beyond the cut, and an end mark with more text after it.
struct CommandText {
    std::vector<std::string> lines;
    std::vector<int> cutLines; ///< 0-based, in order
    std::optional<TextEndMark> earlyEnd;
};

/// How an end mark is named in a message: "a NUL (0x00)", "a Ctrl-Z (0x1A)".
std::string EndMarkName(char character);

/// What a loaded text lost, in one sentence for a status line; empty when it lost nothing.
std::string CommandTextNotice(const CommandText& text);

/// Splits a file's bytes into lines: a line ends at CR, CR LF or LF, a NUL or Ctrl-Z ends the
/// text, and a line keeps its first 255 bytes, fewer where a UTF-8 character stands across
/// the cut (it goes whole).
std::vector<std::string> ParseCommandText(std::string_view bytes);
/// ParseCommandText with what the reading lost.
CommandText ReadCommandText(std::string_view bytes);

/// Every line followed by CR LF, the last one too.
std::string FormatCommandText(const std::vector<std::string>& lines);

/// Reads a command file; raises std::runtime_error naming the file when it cannot be read.
std::vector<std::string> LoadCommandFile(const std::filesystem::path& path);
/// LoadCommandFile with what the reading lost.
CommandText LoadCommandText(const std::filesystem::path& path);

/// Writes the lines; raises std::runtime_error naming the file when it cannot be written.
void SaveCommandFile(const std::filesystem::path& path, const std::vector<std::string>& lines);

} // namespace kestrin::console
