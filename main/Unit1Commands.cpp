// The commands of the main window built with it: preferences, help and about,
// and the look of the list that the preferences set.
#include "main/About.h"
#include "main/Preferences.h"
#include "main/ThumbList.h"
#include "main/Unit1.h"
#include "platform/classes/IniFile.h"
#include "platform/forms/Dialogs.h"
#include "platform/win/Shell.h"

#include <QTabWidget>

void TForm1::ApplyListLook()
{
    Cat.Colours = ThumbColours{ThumbRect, ThumbBack};
    ThumbListView->SetGround(ToQColor(ThumbView));
    if (PreferencesForm) {
        ThumbListView->ItemFont = PreferencesForm->FontDialog1->Font;
        ThumbListView->setFont(ToQFont(PreferencesForm->FontDialog1->Font));
    }
    // A scroll area paints its contents on the viewport, so the update has to go there for the
    // items to be redrawn.
    ThumbListView->viewport()->update();
}

void TForm1::ToolButton14Click()
{
    if (!PreferencesForm)
        return;
    if (PreferencesForm->ShowModal() == mrOk) {
        ApplyListLook();
        {
            // The block ends the ini object's life before the list is refreshed; the writes stay
            // in memory until UpdateFile.
            TMemIniFile ini(SettingsFile());
            Settings::WritePreferences(ini, PreferencesForm->Values());
            ini.UpdateFile();
        }
        if (FoldersPageShowing())
            Treeview1Change();
        else
            ExplorerTreeChange();
        return;
    }
    // After Cancel the dialog may still hold the user's edits, so it is reloaded from the stored
    // settings first and the thumbnail colours are taken from it afterwards; the order matters
    // because the colours are read back from the form, not from the file.
    const TMemIniFile ini(SettingsFile());
    PreferencesForm->LoadValues(
        Settings::ReadPreferences(ini, Settings::ScrBlendOnCancel, PreferencesForm->FontDialog1->Font.Style));
    ThumbRect = PreferencesForm->ColorDialog1->Color;
    ThumbBack = PreferencesForm->ColorDialog2->Color;
    ThumbView = PreferencesForm->ColorDialog3->Color;
    ThumbSelected = PreferencesForm->ColorDialog4->Color;
    ApplyListLook();
    PreferencesForm->PaintSamples();
}

void TForm1::ToolButton152Click()
{
    const QString help = Win::ProgramFolder() + QStringLiteral("\\") + QStringLiteral("pixvale_help.pdf");
    // Only a missing file association brings up the message.
    if (Win::ShellOpen(help) == Win::SE_ERR_NOASSOC)
        ::MessageBox(
            QStringLiteral("Sorry, but there is no Adobe Acrobat or Adobe Acrobat Reader is installed on your system."),
            QStringLiteral("Warning"), MB_OK | MB_ICONWARNING);
}

void TForm1::ToolButton153Click()
{
    if (!AboutBox)
        return;
    // Pending events, such as repaints, are handled before the modal loop starts.
    Application->ProcessMessages();
    AboutBox->ShowModal();
}
