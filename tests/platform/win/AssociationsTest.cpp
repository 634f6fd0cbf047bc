// Taking Pixvale's entries out of a mimeapps.list: only they go.
#include "platform/win/Associations.h"

#include <gtest/gtest.h>

// Runs WithoutDesktopEntry over small mimeapps.list texts and compares the whole result, so a
// change to any other line, separator or blank line fails too. An entry counts only if its full
// name matches.
TEST(Associations, DeleteAllTakesBackOnlyPixvalesEntries)
{
    // A key whose list becomes empty loses its line, but its section header stays, even with
    // nothing under it. When the removed line is the last and has no line break, the break before
    // it goes as well.
    const struct {
        const char* name;
        const char* before;
        const char* after;
    } cases[] = {
        {"our default goes", "[Default Applications]\nimage/png=pixvale.desktop\nimage/webp=other.desktop\n",
         "[Default Applications]\nimage/webp=other.desktop\n"},
        {"others in a list stay", "[Added Associations]\nimage/png=gimp.desktop;pixvale.desktop;eog.desktop;\n",
         "[Added Associations]\nimage/png=gimp.desktop;eog.desktop;\n"},
        {"a longer name is another program", "[Default Applications]\nimage/gif=pixvale.desktop.old;xpixvale.desktop\n",
         "[Default Applications]\nimage/gif=pixvale.desktop.old;xpixvale.desktop\n"},
        {"comments, sections and blank lines stay",
         "# mine\n\n[Default Applications]\n\n[Removed Associations]\nimage/bmp=pixvale.desktop;\n",
         "# mine\n\n[Default Applications]\n\n[Removed Associations]\n"},
        {"no final line break", "[Default Applications]\nimage/tiff=pixvale.desktop", "[Default Applications]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Win::WithoutDesktopEntry(QString::fromUtf8(c.before), QStringLiteral("pixvale.desktop")),
                  QString::fromUtf8(c.after))
            << c.name;
}
