// Overwrite as the user meets it on files they protect, mark or name oddly:
// a read-only photo ends the batch untouched, the rewritten photos keep their
// ticks and comments, a colon is part of a name and a name near the file
// system's limit can be rewritten.
#include "EditingFixture.h"

#include "editing/batch/MessageForm.h"
#include "editing/roads/SingleImageRoad.h"
#include "main/catalogue/CacheFiles.h"
#include "tests/main/ModesBindRoot.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/WindowControls.h"

#include <QFile>
#include <sys/stat.h>

namespace {

// Sorts its own copy by character code, so that lists in different orders can be compared by
// content. An expected list has to be written in that order too: digits, then the colon, then
// small letters.
QStringList Sorted(QStringList names)
{
    names.sort();
    return names;
}

// Runs Flip Vertically with the Overwrite answer over real files, then compares bytes, pictures,
// rows and messages. FlipSelected works on the current selection, so a test calls Select first.
// Ticks and comments are checked in two places, MarkTexts for the window and MarksCached for the
// folder's cache, and both must still hold the same marks after a rewrite.
class OverwriteSafetyTest : public EditingFixture {
protected:
    // Flip Vertically over the selected files: its prompt answered with Overwrite.
    void FlipSelected()
    {
        dialogs->OnFormOf<TMessageForm>([](TMessageForm& f) { f.BitBtn2->click(); });
        // A failure here ends the helper alone. The test goes on, which lets the write-protected
        // folder get its mode back.
        ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton2Click")));
    }

    // The tick and comment of each name as the folder's cache holds them, as MarkTexts gives them.
    QStringList MarksCached() const
    {
        const QString folder = Folder + QStringLiteral("\\");
        // Three parallel lists: line i of the ticks and of the comments belongs to the name on
        // line i. value gives an empty string past the end, so a missing line shows up as a.bmp||
        // in the comparison.
        const QStringList names = CacheLines(folder, CacheFiles::BitMap);
        const QStringList ticks = CacheLines(folder, CacheFiles::Favorites);
        const QStringList comments = CacheLines(folder, CacheFiles::Comment);
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << names[i] + '|' + ticks.value(i) + '|' + comments.value(i);
        marks.sort();
        return marks;
    }

    // Selects the names again before the comment, so that it reaches them whatever ticking did to
    // the selection.
    void Mark(const QStringList& names, bool tick, const QString& comment)
    {
        Select(names);
        Door(*form).ShownCatalogue().TickSelected(tick);
        Select(names);
        Door(*form).ShownCatalogue().CommentSelected(comment);
    }
};

TEST_F(OverwriteSafetyTest, AProtectedPhotoEndsTheBatchAndEveryProtectedPhotoStaysAsItWas)
{
    // Root may write to a file whatever its mode, so 0444 would stop nothing. The object lives to
    // the end of the test; where it has no effect the refusal could not happen, and the test is
    // skipped.
    const ModesBindRoot ordinaryUser;
    if (!ordinaryUser.Active())
        GTEST_SKIP() << "root's override of file modes cannot be dropped here";
    MakeFolder(Folder);
    const QStringList names = {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp", "f.bmp"};
    // The widths run from 4 to 9, so f.bmp is the 9 x 3 pattern expected below and no two files
    // hold the same picture.
    for (int i = 0; i < names.size(); ++i)
        WritePattern(In(names[i]), 4 + i, 3);
    for (const char* locked : {"b.bmp", "e.bmp"})
        ASSERT_EQ(::chmod(QFile::encodeName(Native(In(QLatin1String(locked)))).constData(), 0444), 0);
    std::map<QString, QByteArray> before;
    for (const QString& name : names)
        before[name] = ReadBytes(In(name));
    ShowFolder(Folder);
    Select(names);
    FlipSelected();

    // The batch runs from the last file: f is flipped, e refuses, the rest wait.
    EXPECT_EQ(ReadImage(In("f.bmp")), Pattern(9, 3).mirrored(false, true));
    // b.bmp is read-only as well, but the batch has ended before reaching it, hence a single
    // message. a, c and d could be written and still must not change.
    for (const QString& name : names.mid(0, 5))
        EXPECT_EQ(ReadBytes(In(name)), before[name]) << name.toStdString();
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("Cannot create file \"C:\\pics\\e.bmp\". Permission denied"));
    EXPECT_EQ(FilesIn(Folder), names);  // and nothing beside them
    EXPECT_EQ(RowNames(), names);
    // The window has to be usable again after a batch that broke off.
    EXPECT_TRUE(Control<QWidget>(*form, "Panel100")->isEnabled());
}

TEST_F(OverwriteSafetyTest, APhotoInAWriteProtectedFolderIsNeverRewrittenAndTheMessageNamesTheFolder)
{
    MakeFolder(Folder);
    const QStringList names = {"a.bmp", "b.bmp"};
    for (const QString& name : names)
        WritePattern(In(name), 5, 3);
    std::map<QString, QByteArray> before;
    for (const QString& name : names)
        before[name] = ReadBytes(In(name));
    ShowFolder(Folder);
    // The user made the folder read-only; root, who may write anyway, is held by its mode too.
    const QByteArray folder = QFile::encodeName(Native(Folder));
    // The files keep their own write permission. 0555 allows reading but no creating or replacing
    // of entries, so the refusal rests on the folder's mode alone.
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    Select(names);
    FlipSelected();
    // The mode goes back before the checks, because entries cannot be removed from a folder
    // without write permission.
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    for (const QString& name : names)
        EXPECT_EQ(ReadBytes(In(name)), before[name]) << name.toStdString();
    ASSERT_EQ(dialogs->Messages().size(), 1u);
    // b.bmp is named because the batch starts from the last file.
    EXPECT_EQ(dialogs->Messages()[0].text,
              QStringLiteral("Cannot create file \"C:\\pics\\b.bmp\". The folder \"C:\\pics\\\" is write-protected."));
    EXPECT_EQ(FilesIn(Folder), names);
}

TEST_F(OverwriteSafetyTest, TheRewrittenPhotosKeepTheirTicksAndComments)
{
    MakeFolder(Folder);
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        WritePattern(In(QLatin1String(name)), 6, 4);
    ShowFolder(Folder);
    Mark({"a.bmp"}, true, QStringLiteral("sea at dawn"));
    Mark({"c.bmp"}, false, QStringLiteral("keep"));
    // b.bmp was never marked, so it shows tick 0 and an empty comment.
    const QStringList marked = {"a.bmp|1|sea at dawn", "b.bmp|0|", "c.bmp|0|keep"};
    ASSERT_EQ(MarkTexts(), marked);

    // The batch road, then the road of the commands on the focused picture.
    Select({"a.bmp", "b.bmp", "c.bmp"});
    FlipSelected();
    EXPECT_EQ(ReadImage(In("a.bmp")), Pattern(6, 4).mirrored(false, true));
    EXPECT_EQ(MarkTexts(), marked);
    EXPECT_EQ(MarksCached(), marked);

    SingleImageCommand keep;
    keep.Code = QStringLiteral("_CR");
    // Answers OK without opening a window, as if the user had accepted the dialog.
    keep.ShowDialog = [] { return int(mrOk); };
    for (const char* name : {"c.bmp", "a.bmp"}) {
        Select({QLatin1String(name)});
        // This road works on the focused picture, so selecting the row is not enough.
        form->ThumbListViewClick();
        RunSingleImageCommand(*form, keep);
    }
    EXPECT_EQ(MarkTexts(), marked);
    EXPECT_EQ(MarksCached(), marked);
    EXPECT_TRUE(dialogs->Messages().empty());
}

TEST_F(OverwriteSafetyTest, AColonInANameNamesThatFileAndNoOther)
{
    MakeFolder(Folder);
    // Each name with a colon has a twin that equals its part after the colon: 30 party.bmp, x.bmp
    // and b.png. Code that cut the name at the colon would rewrite the twin.
    const QStringList names = {"12:30 party.bmp", "30 party.bmp", ":x.bmp", "a:b.png", "b.png", "x.bmp"};
    for (int i = 0; i < names.size(); ++i)
        WritePattern(In(names[i]), 3 + i, 2, names[i].endsWith(".png") ? "PNG" : "BMP");
    ShowFolder(Folder);
    ASSERT_EQ(Sorted(RowNames()), names);
    for (const QString& flipped :
         {QStringLiteral("12:30 party.bmp"), QStringLiteral(":x.bmp"), QStringLiteral("a:b.png")}) {
        SCOPED_TRACE(flipped.toStdString());
        // Read anew in each pass, because earlier passes have already flipped other files.
        std::map<QString, QImage> before;
        for (const QString& name : names)
            before[name] = ReadImage(In(name));
        Select({flipped});
        FlipSelected();
        for (const QString& name : names)
            EXPECT_EQ(ReadImage(In(name)), name == flipped ? before[name].mirrored(false, true) : before[name])
                << name.toStdString();
        EXPECT_EQ(Sorted(RowNames()), names);
        EXPECT_EQ(Sorted(CacheLines(Folder + QStringLiteral("\\"), CacheFiles::BitMap)), names);
    }
    EXPECT_TRUE(dialogs->Messages().empty());
}

TEST_F(OverwriteSafetyTest, ANameOf250BytesIsOverwritten)
{
    MakeFolder(Folder);
    // 246 + 4 = 250 bytes, as n takes one byte. Common Linux file systems allow 255 bytes a name,
    // so a helper file named by adding more than five bytes to this name could not be created.
    const QString name = QString(246, QChar(u'n')) + QStringLiteral(".bmp");
    WritePattern(In(name), 5, 4);
    ShowFolder(Folder);
    Select({name});
    FlipSelected();
    EXPECT_EQ(ReadImage(In(name)), Pattern(5, 4).mirrored(false, true));
    EXPECT_EQ(FilesIn(Folder), QStringList({name}));
    EXPECT_TRUE(dialogs->Messages().empty());
}

}  // namespace
