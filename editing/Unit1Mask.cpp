// Mask Effects: the focused picture framed or masked, saved as a new picture.
#include "editing/BatchRoad.h"
#include "editing/MaskForm.h"
#include "editing/ResultSaving.h"
#include "main/Controls.h"
#include "main/Unit1.h"
#include "main/dialogs/DialogShared.h"
#include "platform/classes/FileSearch.h"
#include "platform/graphics/Bitmap.h"

#include <QComboBox>
#include <QLineEdit>

void TForm1::ToolButton21Click()
{
    if (Cat.CurrentFolder.isEmpty())
        return;
    MaskForm->Edit1->setText(QStringLiteral("Image_M"));
    const int result = MaskForm->ShowModal();
    Cat.CurrentFolder = IncludeTrailingBackslash(Cat.CurrentFolder);
    Image2->ClearPicture();
    if (result != mrSaveTo || MaskForm->Image3->Picture.Graphic() == nullptr) {
        MaskForm->Image3->ClearPicture();
        return;
    }
    const QString folder = ChooseResultFolder(*this);
    if (folder.isEmpty()) {
        MaskForm->Image1->ClearPicture();
        MaskForm->Image3->ClearPicture();
        return;
    }
    const TBitmap picture = MaskForm->Image3->Picture.Bitmap();
    MaskForm->Image3->ClearPicture();
    const QString name = FreeResultName(folder, MaskForm->Edit1->text(), FileExtensionOf(MaskForm->ComboBox1->currentIndex()));
    SaveResultPicture(*this, picture, folder, name);
}
