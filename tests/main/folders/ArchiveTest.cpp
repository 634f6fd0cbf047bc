// Create New Archive: the fixed drives offered, a drive that already holds an
// archive, a drive where the folder cannot be made.

#include "FolderFixture.h"

#include "main/folders/Archive.h"

#include <deque>
#include <optional>

namespace {

// Answers the drive dialog from a list of choices (nothing = Cancel) and counts the openings.
struct DriveChoices {
    std::deque<std::optional<QString>> answers;
    int shown = 0;
    std::optional<QString> operator()()
    {
        ++shown;
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

TEST_F(FolderFixture, FixedDrivesAreOfferedWithTheirLabels)
{
    EXPECT_EQ(FixedDriveItems(), (QStringList{"C:\\ (SYSTEM)", "G:\\ (Local disk)", "H:\\ (Local disk)"}));
    EXPECT_EQ(ArchivePathOf("G:\\ (Local disk)"), "G:\\My Daviv Archive Vorna");
}

TEST_F(FolderFixture, ArchiveOnADriveThatHasOneAsksAgain)
{
    DriveChoices choices{{QStringLiteral("C:\\"), QStringLiteral("C:\\"), QStringLiteral("G:\\")}};
    EXPECT_EQ(CreateNewArchive(std::ref(choices)), "G:\\");
    EXPECT_EQ(choices.shown, 3);
    EXPECT_EQ(MessageTexts(), (QStringList{"This Folder Exists!", "This Folder Exists!"}));
    EXPECT_TRUE(Exists("G:\\My Daviv Archive Vorna"));
    EXPECT_TRUE(Exists("C:\\My Daviv Archive Vorna\\Landscapes\\City"));
}

TEST_F(FolderFixture, CancelAfterAnExistingArchiveMakesNothing)
{
    DriveChoices choices{{QStringLiteral("C:\\"), std::nullopt}};
    EXPECT_EQ(CreateNewArchive(std::ref(choices)), std::nullopt);
    EXPECT_EQ(choices.shown, 2);
    EXPECT_EQ(MessageTexts(), QStringList{"This Folder Exists!"});
}

TEST_F(FolderFixture, ArchiveThatCannotBeMadeIsReported)
{
    WriteFile("G:\\My Daviv Archive Vorna");  // a file in the way
    DriveChoices choices{{QStringLiteral("G:\\")}};
    EXPECT_EQ(CreateNewArchive(std::ref(choices)), std::nullopt);
    EXPECT_EQ(MessageTexts(), QStringList{"The archive folder \"G:\\My Daviv Archive Vorna\" could not be made."});
}

TEST_F(FolderFixture, NoDriveOfferedMakesNothing)
{
    DriveChoices choices{{QString()}};
    EXPECT_EQ(CreateNewArchive(std::ref(choices)), std::nullopt);
    EXPECT_EQ(MessageTexts(), QStringList{"There is no fixed drive to make an archive on."});
}

}  // namespace
