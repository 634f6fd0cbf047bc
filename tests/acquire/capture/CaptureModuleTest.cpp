// Without libavdevice's module the capture dialogs still open: each says why
// it has no devices, lists none, and starts nothing.

#include "CaptureFixture.h"

#include "acquire/capture/VideoCapAsFilm.h"
#include "acquire/capture/VideoCapAsImages.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/Files.h"
#include "tests/support/ModuleAbsence.h"

#include <QListWidget>
#include <QPushButton>

class CaptureWithoutModule : public CaptureFixture {
protected:
    // A member, so it is constructed with the fixture, before the test body makes the windows.
    WithoutModules noModules;
};

TEST_F(CaptureWithoutModule, BothDialogsSayWhyAndStayUsable)
{
    const QString why = noModules.Why("The capture devices cannot be loaded", "pixvale_capture.so");
    // A picture device and a sound device are both set, so the empty lists below come from the
    // absent module and not from an empty setting.
    ShowDevices("Cam=lavfi:testsrc2=size=64x48;Tone=lavfi:sine");
    dialogs->OnFormOf<TVideoCapAsImagesForm>([&](TVideoCapAsImagesForm& f) {
        ASSERT_EQ(f.ListBox1->count(), 1);
        EXPECT_EQ(f.ListBox1->item(0)->text(), "No Devices");
        f.ListBox1->setCurrentRow(0);
        f.ListBox1Click();
        f.btSnapClick();
        EXPECT_TRUE(Door(*form).TakenSnapshots()->empty());
        f.BitBtn8->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton134Click")));
    // One message in all: clicking the list and the snapshot button did not repeat it.
    ASSERT_EQ(MessageTexts().size(), 1);
    EXPECT_TRUE(MessageTexts()[0].startsWith(why)) << MessageTexts()[0].toStdString();

    dialogs->OnFormOf<TVideoCapAsFilmForm>([&](TVideoCapAsFilmForm& f) {
        EXPECT_EQ(f.VideoCapFilters->count(), 0);
        EXPECT_EQ(f.AudioCapFilters->count(), 0);
        EXPECT_FALSE(f.StartButton->isEnabled());
        f.CancelButton->click();
    });
    ASSERT_TRUE(form->RunCommand(QStringLiteral("ToolButton135Click")));
    // The messages add up over both dialogs, so the film dialog's own text is the second, at index
    // 1.
    ASSERT_EQ(MessageTexts().size(), 2);
    EXPECT_TRUE(MessageTexts()[1].startsWith(why)) << MessageTexts()[1].toStdString();
    // Neither dialog left a picture or a recording beside the clip.
    EXPECT_EQ(FilesIn(QStringLiteral("C:\\photos")), QStringList{"clip.avi"});
}
