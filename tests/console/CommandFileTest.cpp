#include "console/CommandFile.h"

#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

using kestrin::console::FormatCommandText;
using kestrin::console::LoadCommandFile;
using kestrin::console::ParseCommandText;
using kestrin::console::SaveCommandFile;
using Lines = std::vector<std::string>;

namespace {

TEST(CommandText, LineEndsOfEveryKindAndTheEndMarks) {
    EXPECT_EQ(ParseCommandText("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(ParseCommandText("a\n\nb\n"), (Lines{"a", "", "b"}));
    EXPECT_EQ(ParseCommandText("a\nb\x1A"
                               "c\nd"),
              (Lines{"a", "b"}));
    EXPECT_EQ(ParseCommandText(std::string("a\0b", 3)), (Lines{"a"}));
    EXPECT_EQ(ParseCommandText(""), Lines{});
    EXPECT_EQ(ParseCommandText(std::string(300, 'x') + "\ny")[0].size(), 255u);
}

TEST(CommandText, SavedFilesRoundTripByteForByte) {
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath("cmds.iic").toStdString();
    const Lines lines{"s A0 00 s A1 x x p", "", "; comment", "sA0+ 00+ "};
    SaveCommandFile(path, lines);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "s A0 00 s A1 x x p\r\n\r\n; comment\r\nsA0+ 00+ \r\n");
    EXPECT_EQ(LoadCommandFile(path), lines);
    EXPECT_EQ(FormatCommandText(LoadCommandFile(path)), bytes.str());
}

TEST(CommandText, ASaveThatFailsHalfWayLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath("cmds.iic").toStdString();
    SaveCommandFile(path, {"s A0 p"});
    std::string message;
    ASSERT_TRUE(kestrin::testing::WithFileSizeLimit(64, [&] {
        try {
            SaveCommandFile(path, {std::string(200, '5')});
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
    }));
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    EXPECT_EQ(LoadCommandFile(path), Lines{"s A0 p"});
}

TEST(CommandText, MissingFileIsReportedByName) {
    try {
        LoadCommandFile("/nonexistent/dir/x.iic");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/dir/x.iic"), std::string::npos);
    }
    EXPECT_THROW(SaveCommandFile("/nonexistent/dir/x.iic", {"a"}), std::runtime_error);
    QTemporaryDir dir;
    EXPECT_THROW(LoadCommandFile(dir.path().toStdString()), std::runtime_error);
}

} // namespace
