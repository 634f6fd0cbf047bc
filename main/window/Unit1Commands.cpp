// The commands of the main window built with it: preferences, help and about,
// and the look of the list that the preferences set.
#include "main/shared/ThumbList.h"
#include "main/window/Unit1.h"
#include "platform/classes/IniFile.h"
#include "platform/forms/Dialogs.h"
#include "platform/win/Shell.h"

#include <QTabWidget>

// Reads the colour members and preferences_ together, so both must be up to date before the call.
// The update goes to the viewport because that is the part of the list that paints the rows.
void TForm1::ApplyListLook()
{
    Cat.Colours = ThumbColours{ThumbRect, ThumbBack};
    ThumbListView->SetGround(ToQColor(ThumbView));
    const Settings::PreferenceValues& values = preferences_.Values();
    ThumbListView->ItemFont = TFont{values.fontName, values.fontSize, values.fontColor, TFontStyles(values.fontStyle)};
    ThumbListView->setFont(ToQFont(ThumbListView->ItemFont));
    ThumbListView->viewport()->update();
}

void TForm1::ToolButton14Click()
{
    // OK keeps the values that preferences_ now holds and writes them to the settings file. Any
    // other result falls through to the end, where the file is read again and its values replace
    // those in memory.
    if (Dialogs().preferences.ShowModal() == mrOk) {
        ApplyListLook();
        {
            // The inner block closes the settings file before the folder is loaded again below.
            TMemIniFile ini(SettingsFile());
            Settings::WritePreferences(ini, preferences_.Values());
            ini.UpdateFile();
        }
        if (FoldersPageShowing())
            Treeview1Change();
        else
            ExplorerTreeChange();
        return;
    }
    const TMemIniFile ini(SettingsFile());
    ApplyPreferences(Settings::ReadPreferences(ini, Settings::ScrBlendOnCancel, preferences_.Values().fontStyle));
}

void TForm1::ApplyPreferences(const Settings::PreferenceValues& values)
{
    // Stored before ApplyListLook at the end, which takes the font from preferences_ and not from
    // the argument.
    preferences_.SetValues(values);
    ThumbRect = values.thumbRect;
    ThumbBack = values.thumbBack;
    ThumbView = values.thumbView;
    ThumbSelected = values.thumbSelected;
    ApplyListLook();
}

void TForm1::ToolButton152Click()
{
    // The program's folder ends in a backslash already.
    const QString help = Win::ProgramFolder() + QStringLiteral("pixvale_help.pdf");
    if (Win::ShellOpen(help) == Win::SE_ERR_NOASSOC)
        ::MessageBox(QStringLiteral(
                         "Sorry, but there is no Adobe Acrobat or Adobe Acrobat Reader is installed on your system.\r")
                         + help,
                     QStringLiteral("Warning"), MB_OK | MB_ICONWARNING);
}

void TForm1::ToolButton153Click()
{
    const MainWindowDialogs& dialogs = Dialogs();
    Application->ProcessMessages();
    dialogs.about.ShowModal();
}
