// The viewer and the calendar run over recorded facets with no main window:
// what they show comes from the folder they were given, and what they do to
// it (focus, selection, ticks, commands, the preview) is what the recorders
// saw.

#include "RecordedDoors.h"
#include "WindowFixture.h"

#include "main/find/ChooseDateForm.h"
#include "main/shared/ThumbList.h"
#include "main/viewer/ViewForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>

namespace {

// Drives, pictures and the dialog seam, but no main window.
class RecordedDoorsTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        MakeFolder(QStringLiteral("C:\\photos"));
    }
    // A picture on C:\photos and its entry in the recorded folder.
    void Add(const char* name, int width, int height, const QDateTime& date)
    {
        WritePicture(QStringLiteral("C:\\photos\\") + QLatin1String(name), width, height, Qt::red);
        folder.Add(QLatin1String(name), date);
    }
    QStringList Texts(const QListWidget& list) const
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.item(i)->text();
        return texts;
    }

    RecordedFolder folder;
    RecordedPreview preview;
    RecordedCommands commands;
    RecordedPreferences colours;
};

TEST_F(RecordedDoorsTest, ViewerShowsAndStepsThroughTheFolderItWasGiven)
{
    const QDateTime noon(QDate(2020, 1, 1), QTime(12, 0));
    Add("a.bmp", 40, 30, noon);
    Add("b.bmp", 20, 10, noon);
    Add("c.bmp", 8, 6, noon);
    folder.SetRowSelected(0, true);
    folder.SetItemIndex(0);
    preview.caption = QStringLiteral("a.bmp");
    commands.attached = {QStringLiteral("ToolButton12Click")};

    TViewForm viewer(folder, commands, preview, colours);
    viewer.FormShow();
    EXPECT_EQ(preview.asked, QStringList({"no paint"})) << "the preview behind the viewer is not painted";
    EXPECT_EQ(viewer.Image1->Picture.Width(), 40);
    EXPECT_EQ(viewer.Label1->text(), "a.bmp");
    EXPECT_EQ(viewer.Label2->text(), "details of a.bmp");
    EXPECT_EQ(Texts(*viewer.ListBox1), QStringList({"a.bmp", "b.bmp", "c.bmp"}));
    // Only the commands attached to the folder's window can be chosen.
    EXPECT_TRUE(viewer.CommandItem(QStringLiteral("ToolButton12Click"))->isEnabled());
    EXPECT_FALSE(viewer.CommandItem(QStringLiteral("ToolButton17Click"))->isEnabled());

    viewer.Next1Click();
    EXPECT_EQ(folder.ItemIndex(), 1);
    EXPECT_EQ(folder.SelectedNames(), QStringList({"b.bmp"}));
    EXPECT_EQ(viewer.Image1->Picture.Width(), 20);
    viewer.Last1Click();
    viewer.Next1Click();  // past the last entry: the first again
    EXPECT_EQ(folder.ItemIndex(), 0);
    EXPECT_EQ(folder.SelectedNames(), QStringList({"a.bmp"}));
    EXPECT_EQ(folder.asked, QStringList({"click 1", "click 2", "click 0"}));

    viewer.RunViewCommand(QStringLiteral("ToolButton12Click"));
    EXPECT_EQ(commands.ran, QStringList({"ToolButton12Click"}));

    bool canClose = false;
    viewer.FormCloseQuery(canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(preview.asked, QStringList({"no paint", "end slideshow", "paint"}));
}

TEST_F(RecordedDoorsTest, CalendarListsTheFoldersDaysAndYesSelectsAndTicksTheChosenDay)
{
    Add("c.bmp", 4, 3, QDateTime(QDate(2008, 3, 15), QTime(18, 30)));
    Add("a.bmp", 4, 3, QDateTime(QDate(2008, 3, 15), QTime(9, 5)));
    Add("b.bmp", 4, 3, QDateTime(QDate(2008, 3, 14), QTime(23, 0)));
    folder.SetRowSelected(2, true);
    TChooseDateForm calendar;
    calendar.UseDoors(folder);
    dialogs->OnFormOf<TChooseDateForm>([&](TChooseDateForm& dialog) {
        EXPECT_EQ(Texts(*dialog.ListBox1), QStringList({"15.03.2008        2", "14.03.2008        1"}));
        EXPECT_EQ(Texts(*dialog.ListBox2), QStringList({"c.bmp", "a.bmp"}));
        dialog.CheckBox1->setChecked(true);
        dialog.BitBtn2->click();
    });
    EXPECT_EQ(calendar.ShowModal(), mrYes);
    EXPECT_EQ(folder.SelectedNames(), QStringList({"c.bmp", "a.bmp"}));
    EXPECT_EQ(folder.RowText(folder.ItemIndex()), "a.bmp") << "the day's last picture ends focused";
    EXPECT_EQ(folder.asked, QStringList({"tick c.bmp a.bmp", "click 1"}));
}

}  // namespace
