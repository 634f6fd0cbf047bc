// Mask Effects: the focused picture framed or masked, saved as a new picture.
#include "editing/MaskForm.h"
#include "editing/ResultSaving.h"
#include "main/Controls.h"
#include "main/Unit1.h"
#include "platform/classes/FileSearch.h"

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
    SaveDialogResult(*this, result, *MaskForm->Image3, MaskForm->Image1, MaskForm->Edit1->text(),
                     MaskForm->ComboBox1->currentIndex());
}
