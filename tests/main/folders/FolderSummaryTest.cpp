// The folder summary of the properties window: sizes and counts below a
// folder, links counted but not followed, a limit for very large trees.

#include "FolderFixture.h"

#include "main/folders/FolderSummary.h"

#include <QFile>

namespace {

TEST_F(FolderFixture, SummaryCountsFilesAndFoldersWithoutFollowingLinks)
{
    const QString archive = "C:\\My Daviv Archive Vorna";
    WriteFile(archive + "\\a.jpg", QByteArray(1000, 'x'));
    WriteFile(archive + "\\Landscapes\\City\\b.jpg", QByteArray(2048, 'y'));
    WriteFile("C:\\mounted\\h\\big.bin", QByteArray(50000, 'z'));
    ASSERT_TRUE(QFile::link(Native("C:\\mounted"), Native(archive + "\\link")));

    const FolderSummary summary = SummarizeFolder(archive + "\\");
    EXPECT_TRUE(summary.exists);
    EXPECT_TRUE(summary.complete);
    EXPECT_EQ(summary.bytes, 3048);
    EXPECT_EQ(summary.files, 3);  // two files and the link
    EXPECT_EQ(summary.folders, 2);
    EXPECT_TRUE(summary.modified.isValid());

    const FolderSummary cut = SummarizeFolder(archive, 2);
    EXPECT_FALSE(cut.complete);
    EXPECT_LE(cut.files + cut.folders, 2);

    EXPECT_FALSE(SummarizeFolder("C:\\Gone").exists);
    EXPECT_FALSE(SummarizeFolder(archive + "\\a.jpg").exists);
}

TEST(SizeText, ExactBytesWithAShortForm)
{
    EXPECT_EQ(SizeText(0), "0 bytes");
    EXPECT_EQ(SizeText(1023), "1,023 bytes");
    EXPECT_EQ(SizeText(1536), "1.5 kB (1,536 bytes)");
    EXPECT_EQ(SizeText(3 * 1024 * 1024), "3.0 MB (3,145,728 bytes)");
}

}  // namespace
