// The free names of the file commands, as a table over a temporary drive: the
// names that exist there, the rule, and the names the command writes in turn.
#include "main/files/FreeNames.h"
#include "tests/support/CaseNames.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Checks the names FreeName picks, one table row at a time. For each row the test fills a folder
// on a temporary drive, asks for a name for each source in turn, and writes a file under that name
// before asking again, so every answer depends on the ones before it. The rename rules also share
// a counter that the test keeps across the sources, while copy and paste get just the folder and
// the source name. A separate test covers FailuresText, which joins the reasons of failed files
// into one message.
struct FreeNameCase {
    const char* title;
    QStringList existing;  // names in the folder before the command
    FreeNameRule rule;
    QString baseName;      // the rename dialog's name (rename rules)
    QStringList sources;   // the files the command handles, in order
    QStringList expected;  // the names written, in order
};

// GoogleTest finds this overload by the parameter's type and prints the title in its messages
// instead of the bytes of the struct.
void PrintTo(const FreeNameCase& names, std::ostream* out) { *out << names.title; }

class FreeNamesTest : public ::testing::TestWithParam<FreeNameCase> {};

TEST_P(FreeNamesTest, NamesFollowTheRule)
{
    const FreeNameCase& c = GetParam();
    TempDrive drive;
    QDir().mkpath(drive.native("target"));
    // An entry may hold a slash: "a_Copy1.jpg/inner" puts a folder named a_Copy1.jpg in the way,
    // where the other entries are files.
    for (const QString& name : c.existing)
        WriteFile(drive.native("target/" + name), "old");
    // FreeName gets the folder as a drive path with its closing backslash, while the test writes
    // the same folder through native paths.
    const QString folder = TempDrive::drive("target\\");
    // Handed to FreeName by pointer and not reset between sources, so numbering runs on. In the
    // numbered row x.jpg takes 1, y.png finds Image_2.png taken and gets 3, and z.gif gets 4
    // although no Image_2.gif exists.
    int counter = 0;
    QStringList written;
    for (const QString& source : c.sources) {
        const bool rename = c.rule == FreeNameRule::Rename || c.rule == FreeNameRule::RenameNumbered;
        // Keeps the dot: "x.jpg" gives ".jpg". A name without a dot, like "notes", has no
        // extension to cut off here, but such names occur just in copy rows, where ext is not
        // used.
        const QString ext = source.mid(source.lastIndexOf('.'));
        const QString name
            = rename ? FreeName(c.rule, folder, c.baseName, ext, &counter) : FreeName(c.rule, folder, source);
        // Without this file the second paste of a.jpg would find a_Copy1.jpg still free and get it
        // again instead of a_Copy2.jpg.
        WriteFile(drive.native("target/" + name), "new");  // the command writes it before the next
        // Copy and paste leave the source in place. The check of source against name keeps the
        // file just written from being removed when a rename gives back the same name.
        if (rename && c.existing.contains(source) && source != name)
            QFile::remove(drive.native("target/" + source));  // a rename leaves the old name free
        written << name;
    }
    EXPECT_EQ(written, c.expected) << c.title;
}

// A free name is kept as it is under the copy rule: b.png stays, while a.jpg passes a_1.jpg and
// becomes a_2.jpg. Paste adds _Copy and a number even to the first one. A plain rename numbers
// just on a clash, so three extensions all keep the bare Image, and Image.jpg renamed to Image
// becomes Image_1.jpg because its own file still holds the name. TitleName makes the test names
// from the titles.
INSTANTIATE_TEST_SUITE_P(Table, FreeNamesTest,
                         ::testing::Values(FreeNameCase{"copy: a clash counts on, the next file starts again",
                                                        {"a.jpg", "a_1.jpg"},
                                                        FreeNameRule::Copy,
                                                        {},
                                                        {"a.jpg", "b.png"},
                                                        {"a_2.jpg", "b.png"}},
                                           FreeNameCase{"copy: the extension keeps its case, a name without one",
                                                        {"IMG.JPG", "notes"},
                                                        FreeNameRule::Copy,
                                                        {},
                                                        {"IMG.JPG", "notes", "x.tar.gz"},
                                                        {"IMG_1.JPG", "notes_1", "x.tar.gz"}},
                                           FreeNameCase{"paste twice: _Copy once with the counter behind it",
                                                        {"a.jpg"},
                                                        FreeNameRule::Paste,
                                                        {},
                                                        {"a.jpg", "a.jpg"},
                                                        {"a_Copy1.jpg", "a_Copy2.jpg"}},
                                           FreeNameCase{"paste: a folder of the name counts as taken",
                                                        {"a.jpg", "a_Copy1.jpg/inner"},
                                                        FreeNameRule::Paste,
                                                        {},
                                                        {"a.jpg"},
                                                        {"a_Copy2.jpg"}},
                                           FreeNameCase{"rename plain: three jpg files",
                                                        {"x.jpg", "y.jpg", "z.jpg"},
                                                        FreeNameRule::Rename,
                                                        "Image",
                                                        {"x.jpg", "y.jpg", "z.jpg"},
                                                        {"Image.jpg", "Image_1.jpg", "Image_2.jpg"}},
                                           FreeNameCase{"rename plain: three extensions",
                                                        {"x.jpg", "y.png", "z.gif"},
                                                        FreeNameRule::Rename,
                                                        "Image",
                                                        {"x.jpg", "y.png", "z.gif"},
                                                        {"Image.jpg", "Image.png", "Image.gif"}},
                                           FreeNameCase{"rename numbered: a numbered name that exists is skipped",
                                                        {"x.jpg", "y.png", "Image_2.png"},
                                                        FreeNameRule::RenameNumbered,
                                                        "Image",
                                                        {"x.jpg", "y.png", "z.gif"},
                                                        {"Image_1.jpg", "Image_3.png", "Image_4.gif"}},
                                           FreeNameCase{"rename: a file to its own name takes the next number",
                                                        {"Image.jpg"},
                                                        FreeNameRule::Rename,
                                                        "Image",
                                                        {"Image.jpg"},
                                                        {"Image_1.jpg"}},
                                           FreeNameCase{"save as: the chosen name, then numbered",
                                                        {"Image.png"},
                                                        FreeNameRule::Copy,
                                                        {},
                                                        {"Image.png", "Image.png"},
                                                        {"Image_1.png", "Image_2.png"}}),
                         TitleName());

TEST(FailuresText, ShowsTenReasonsAndCountsTheRest)
{
    QStringList reasons;
    // Counts from 1, so a reason's number is also its place in the list.
    for (int i = 1; i <= 12; ++i)
        reasons << QStringLiteral("reason %1").arg(i);
    const QString text = FailuresText(QStringLiteral("These files were not copied:"), reasons);
    EXPECT_TRUE(text.startsWith(QStringLiteral("These files were not copied:\rreason 1\rreason 2\r")));
    // Twelve reasons less the ten shown leave the 2 of the last line. The carriage return before
    // "reason 10" makes it a line of its own, directly followed by the count.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\rreason 10\r(and 2 more)"))) << text.toStdString();
}

}  // namespace
