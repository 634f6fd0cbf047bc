// The preferences command: OK writes the dialog's values, Cancel reloads them
// from the settings file; colour refusals, default colours, file associations.
#include "WindowFixture.h"

#include "main/shared/ThumbList.h"
#include "platform/win/Registry.h"
#include "tests/main/window/MainDoor.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/WindowControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontDialog>
#include <QLabel>
#include <QListView>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <cstdlib>

namespace {

class PreferencesTest : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        StartUp();
    }
    // The value of a key in the settings file's text, or "(none)".
    QString Key(const QString& key) const
    {
        for (const QString& line : SettingsText().split(QStringLiteral("\r\n"))) {
            if (line.startsWith(key + QLatin1Char('=')))
                return line.mid(key.size() + 1);
        }
        return QStringLiteral("(none)");
    }
};

TEST_F(PreferencesTest, OkWritesEveryPreferenceInItsOrder)
{
    dialogs->OnFormOf<TPreferencesForm>([](TPreferencesForm& dialog) {
        dialog.ScrSpinEdit->setValue(150);
        dialog.SetScrColor(clRed);
        dialog.VideoCheckBox->setChecked(false);
        dialog.ShadowBox->setChecked(true);
        dialog.SlideUpDown->setValue(12);
        dialog.BitBtn1->click();
    });
    form->ToolButton14Click();
    EXPECT_EQ(dialogs->Unused(), 0u);
    EXPECT_EQ(dialogs->Forms().back().result, mrOk);
    EXPECT_EQ(SettingsText(),
              QStringLiteral("[Preferences]\r\n"
                             "ScrBlend=150\r\n"
                             "ScrColor=255\r\n"
                             "Create Thumbnails=1\r\n"
                             "Show Video=0\r\n"
                             "Stretch=0\r\n"
                             "Shadow=1\r\n"
                             "Time=12\r\n"
                             "ThumbRect=0\r\n"
                             "ThumbBack=-16777211\r\n"
                             "ThumbView=-16777211\r\n"
                             "ThumbSelected=-16777214\r\n"
                             "FontName=MS Sans Serif\r\n"
                             "FontSize=8\r\n"
                             "FontStyle=1\r\n"
                             "FontColor=-16777208\r\n"));
}

// The values the start-up reads are the program's before the dialog has made
// its controls; the controls show them when the first show makes them, and OK
// writes them back unchanged.
TEST_F(PreferencesTest, StartUpValuesServeBeforeTheFirstShowAndLandInTheControls)
{
    WriteBytes(AppData + QStringLiteral("\\VazivEvurude.ini"),
               "[Preferences]\r\nScrBlend=120\r\nScrColor=255\r\nCreate Thumbnails=0\r\nShow Video=0\r\n"
               "Stretch=1\r\nShadow=1\r\nTime=9\r\nFontSize=14\r\n");
    StartUp();
    SaveOptions saving;
    saving.JpegQuality = 40;
    saving.PngLevel = 2;
    saving.PngKeyColour = true;
    preferences->SetPictureSaveOptions(saving);
    EXPECT_TRUE(preferences->findChildren<QCheckBox*>().isEmpty());  // made on the first show

    const Settings::PreferenceValues kept = preferences->Values();
    EXPECT_EQ(kept.scrBlend, 120);
    EXPECT_EQ(kept.scrColor, clRed);
    EXPECT_FALSE(kept.createThumbnails);
    EXPECT_FALSE(kept.showVideo);
    EXPECT_TRUE(kept.stretch);
    EXPECT_TRUE(kept.shadow);
    EXPECT_EQ(kept.time, 9);
    EXPECT_EQ(kept.fontSize, 14);
    const SaveOptions keptSaving = preferences->PictureSaveOptions();
    EXPECT_EQ(keptSaving.JpegQuality, 40);
    EXPECT_EQ(keptSaving.PngLevel, 2);
    EXPECT_TRUE(keptSaving.PngKeyColour);

    dialogs->OnFormOf<TPreferencesForm>([](TPreferencesForm& dialog) {
        EXPECT_EQ(dialog.ScrSpinEdit->value(), 120);
        EXPECT_EQ(dialog.ScrColorBox->currentText(), QStringLiteral("Red"));
        EXPECT_FALSE(dialog.UseThumbCheckBox->isChecked());
        EXPECT_FALSE(dialog.VideoCheckBox->isChecked());
        EXPECT_TRUE(dialog.CheckBox1->isChecked());
        EXPECT_TRUE(dialog.ShadowBox->isChecked());
        EXPECT_EQ(dialog.StaticText1->text(), QStringLiteral("9"));
        EXPECT_EQ(dialog.Label9->text(), QStringLiteral("40"));
        EXPECT_EQ(dialog.Label12->text(), QStringLiteral("2"));
        EXPECT_TRUE(dialog.CheckBox2->isChecked());
        EXPECT_EQ(dialog.Label5->font().pointSize(), 14);  // the sample's font
        dialog.BitBtn1->click();
    });
    form->ToolButton14Click();
    const char* const written[][2]
        = {{"ScrBlend", "120"}, {"ScrColor", "255"}, {"Create Thumbnails", "0"}, {"Show Video", "0"}, {"Stretch", "1"},
           {"Shadow", "1"},     {"Time", "9"},       {"FontSize", "14"}};
    for (const auto& [key, value] : written)
        EXPECT_EQ(Key(QString::fromLatin1(key)), QString::fromLatin1(value)) << key;
}

TEST_F(PreferencesTest, CancelReloadsFromTheFileWithBlend110)
{
    preferences->EnsureContents();                      // the controls are made on the dialog's first show
    EXPECT_EQ(preferences->ScrSpinEdit->value(), 200);  // the start-up's default
    dialogs->OnFormOf<TPreferencesForm>([](TPreferencesForm& dialog) {
        dialog.ScrSpinEdit->setValue(90);
        dialog.ShadowBox->setChecked(true);
        dialog.TrackBar1->setValue(50);
        dialog.BitBtn3->click();
    });
    form->ToolButton14Click();
    EXPECT_EQ(dialogs->Forms().back().result, mrCancel);
    EXPECT_EQ(preferences->ScrSpinEdit->value(), 110);
    EXPECT_FALSE(preferences->ShadowBox->isChecked());
    EXPECT_EQ(preferences->TrackBar1->value(), 50);  // the conversion values are not stored
    EXPECT_EQ(preferences->Label9->text(), QStringLiteral("50"));
    EXPECT_EQ(Key(QStringLiteral("ScrBlend")), QStringLiteral("(none)"));
}

TEST_F(PreferencesTest, CancelRestoresTheStoredColours)
{
    dialogs->OnFormOf<TPreferencesForm>([this](TPreferencesForm& dialog) {
        dialogs->OnFormOf<TColorDialog>([](TColorDialog& colours) {
            colours.SetShownColor(clRed);
            colours.ModalResult = mrOk;
        });
        dialog.SpeedButton3Click();  // the list's ground
        EXPECT_EQ(Door(*form).CellColours().View, clRed);
        dialog.BitBtn3->click();
    });
    form->ToolButton14Click();
    EXPECT_EQ(Door(*form).CellColours().View, clWindow);
    EXPECT_EQ(Control<TThumbList>(*form, "ThumbListView")->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(PreferencesTest, FrameAndGroundMustDiffer)
{
    dialogs->OnFormOf<TPreferencesForm>([this](TPreferencesForm& dialog) {
        dialogs->OnFormOf<TColorDialog>([](TColorDialog& colours) {
            colours.SetShownColor(clWhite);  // the window colour the ground has
            colours.ModalResult = mrOk;
        });
        dialog.SpeedButton1Click();
        dialogs->OnFormOf<TColorDialog>([](TColorDialog& colours) {
            colours.SetShownColor(clBlack);
            colours.ModalResult = mrOk;
        });
        dialog.SpeedButton2Click();
        dialogs->OnFormOf<TColorDialog>([](TColorDialog& colours) {
            colours.SetShownColor(clNavy);
            colours.ModalResult = mrOk;
        });
        dialog.SpeedButton2Click();
        dialog.BitBtn1->click();
    });
    form->ToolButton14Click();
    ASSERT_EQ(dialogs->Messages().size(), 2u);
    EXPECT_EQ(dialogs->Messages()[0].text, QStringLiteral("Rectangle color and Background color must be different!"));
    EXPECT_EQ(dialogs->Messages()[1].text, QStringLiteral("Background color and Rectangle color must be different!"));
    EXPECT_EQ(Door(*form).CellColours().Rect, clBlack);
    EXPECT_EQ(Door(*form).CellColours().Back, clNavy);
    EXPECT_EQ(Key(QStringLiteral("ThumbBack")), QString::number(clNavy));
}

TEST_F(PreferencesTest, DefaultColorsAndTheFontDialog)
{
    dialogs->OnFormOf<TPreferencesForm>([this](TPreferencesForm& dialog) {
        dialogs->OnFormOf<TFontDialog>([](TFontDialog& fonts) {
            fonts.SetShownFont(TFont{QStringLiteral("DejaVu Serif"), 14, clWindowText, fsItalic});
            fonts.ModalResult = mrOk;
        });
        dialog.SpeedButton4Click();
        EXPECT_EQ(dialog.FontDialog1->Font.Size, 14);
        EXPECT_TRUE(dialog.Label5->font().italic());
        dialog.ShadowBox->setChecked(true);
        dialog.BitBtn2Click();
        dialog.BitBtn1->click();
    });
    form->ToolButton14Click();
    EXPECT_FALSE(preferences->ShadowBox->isChecked());
    EXPECT_EQ(Key(QStringLiteral("FontSize")), QStringLiteral("8"));
    EXPECT_EQ(Key(QStringLiteral("FontStyle")), QStringLiteral("1"));
    EXPECT_EQ(Key(QStringLiteral("Shadow")), QStringLiteral("0"));
    EXPECT_EQ(Key(QStringLiteral("ThumbSelected")), QStringLiteral("-16777214"));
}

// The Colors page's sample cell holds its landscape (sky, hill, sun) once the
// dialog is shown; a started program that has not shown it has drawn none.
TEST_F(PreferencesTest, TheColorsSampleShowsItsLandscapeFromTheFirstShow)
{
    preferences->EnsureContents();  // the controls are made on the dialog's first show
    EXPECT_EQ(preferences->Image1->Picture.Graphic(), nullptr);
    QImage shown;
    dialogs->OnFormOf<TPreferencesForm>([&shown](TPreferencesForm& dialog) {
        dialog.PageControl1->setCurrentIndex(1);
        shown = dialog.Image1->grab().toImage();
        dialog.BitBtn3->click();
    });
    form->ToolButton14Click();
    ASSERT_EQ(shown.size(), QSize(98, 78));
    // Within 3 of each channel: the sky is a gradient from top to bottom.
    const auto near = [&shown](int x, int y, QColor colour) {
        const QColor pixel = shown.pixelColor(x, y);
        return std::abs(pixel.red() - colour.red()) <= 3 && std::abs(pixel.green() - colour.green()) <= 3
            && std::abs(pixel.blue() - colour.blue()) <= 3;
    };
    EXPECT_TRUE(near(2, 0, QColor(120, 170, 230)));   // the sky's top
    EXPECT_TRUE(near(2, 30, QColor(159, 195, 238)));  // the sky lower down
    EXPECT_TRUE(near(78, 16, QColor(255, 220, 90)));  // the sun
    EXPECT_TRUE(near(30, 70, QColor(70, 130, 70)));   // the hill
}

TEST_F(PreferencesTest, AssociateAndDeleteAllKeepTheExtensionKeys)
{
    // The desktop's side goes to the user's own folders only.
    TempFolder home, data, config;
    const ScopedEnv homeVar("HOME", home.native(QString()).toUtf8());
    const ScopedEnv dataVar("XDG_DATA_HOME", data.native(QString()).toUtf8());
    const ScopedEnv configVar("XDG_CONFIG_HOME", config.native(QString()).toUtf8());
    config.write(QStringLiteral("mimeapps.list"),
                 "[Default Applications]\nimage/webp=other.desktop\ntext/plain=editor.desktop\n");

    preferences->BitBtn4Click();
    const QByteArray entry = data.read(QStringLiteral("applications/pixvale.desktop"));
    EXPECT_TRUE(entry.contains("\nExec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\" %f\n"))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains(
        "\nMimeType=image/jpeg;image/bmp;image/gif;image/png;image/emf;image/wmf;image/x-tga;image/tiff;\n"));
    const QByteArray defaults = config.read(QStringLiteral("mimeapps.list"));
    for (const char* type :
         {"image/jpeg", "image/bmp", "image/gif", "image/png", "image/emf", "image/wmf", "image/x-tga", "image/tiff"})
        EXPECT_TRUE(defaults.contains(QByteArray("\n") + type + "=pixvale.desktop\n")) << type << "\n"
                                                                                       << defaults.toStdString();
    EXPECT_TRUE(QDir(home.native(QString())).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    Win::RegistryFile& registry = Win::Registry();
    EXPECT_EQ(registry.ReadString(QStringLiteral("HKEY_CLASSES_ROOT\\.jpg"), QString()), QStringLiteral("jpgfile"));
    // The program lies outside the drive table: its keys hold its native path.
    const QString program = QCoreApplication::applicationFilePath();
    EXPECT_EQ(registry.ReadString(QStringLiteral("HKEY_CLASSES_ROOT\\tiffile\\DefaultIcon"), QString()),
              program + QStringLiteral(",0"));
    EXPECT_EQ(registry.ReadString(QStringLiteral("HKEY_CLASSES_ROOT\\pngfile\\Shell\\Open\\command"), QString()),
              QStringLiteral("\"") + program + QStringLiteral("\" \"%1\""));
    preferences->BitBtn5Click();
    EXPECT_EQ(config.read(QStringLiteral("mimeapps.list")),
              QByteArray("[Default Applications]\nimage/webp=other.desktop\ntext/plain=editor.desktop\n"));
    EXPECT_EQ(data.read(QStringLiteral("applications/pixvale.desktop")), QByteArray("<missing>"));
    EXPECT_EQ(registry.GetValueNames(QStringLiteral("HKEY_CLASSES_ROOT\\jpgfile\\shell\\open\\command")),
              QStringList());
    EXPECT_EQ(registry.GetValueNames(QStringLiteral("HKEY_CLASSES_ROOT\\jpgfile\\DefaultIcon")), QStringList());
    EXPECT_EQ(registry.ReadString(QStringLiteral("HKEY_CLASSES_ROOT\\.jpg"), QString()), QStringLiteral("jpgfile"));
}

// A blend or a time the settings file holds outside the controls' ranges is,
// once the controls are made, what they show.
TEST_F(PreferencesTest, ValuesBeyondTheControlsAreWhatTheControlsShow)
{
    WriteBytes(AppData + QStringLiteral("\\VazivEvurude.ini"), "[Preferences]\r\nScrBlend=255\r\nTime=2\r\n");
    StartUp();
    EXPECT_EQ(preferences->Values().scrBlend, 255);  // the controls are made on the dialog's first show
    preferences->EnsureContents();
    EXPECT_EQ(preferences->Values().scrBlend, 250);
    EXPECT_EQ(preferences->Values().time, 4);
}

// The dialog shows the program's preferences as they change from elsewhere,
// and the list's colours follow them.
TEST_F(PreferencesTest, TheDialogAndTheListFollowTheProgramsPreferences)
{
    preferences->EnsureContents();                 // the controls are made on the dialog's first show
    UserPreferences& program = *preferenceValues;  // the program's, which the window reads
    program.Change([](Settings::PreferenceValues& values) {
        values.shadow = true;
        values.time = 17;
        values.thumbBack = clNavy;
    });
    SaveOptions saving;
    saving.JpegQuality = 33;
    saving.PngLevel = 4;
    program.SetPictureSaving(saving);
    EXPECT_TRUE(preferences->ShadowBox->isChecked());
    EXPECT_EQ(preferences->StaticText1->text(), QStringLiteral("17"));
    EXPECT_EQ(preferences->ColorDialog2->Color, clNavy);
    EXPECT_EQ(preferences->Label9->text(), QStringLiteral("33"));
    EXPECT_EQ(preferences->Label12->text(), QStringLiteral("4"));
    EXPECT_EQ(Door(*form).CellColours().Back, clNavy);

    // And what the controls say is what the program reads.
    preferences->VideoCheckBox->setChecked(false);
    preferences->TrackBar2->setValue(9);
    EXPECT_FALSE(program.Values().showVideo);
    EXPECT_EQ(program.PictureSaving().PngLevel, 9);
}

}  // namespace

TEST_F(PreferencesTest, FontDialogKeepsItsControlsAfterEnterAndItsFontOnOkWithoutAChange)
{
    // The stored font: the settings' defaults, a face this desktop does not have.
    preferences->EnsureContents();  // the controls are made on the dialog's first show
    ASSERT_EQ(preferences->FontDialog1->Font.Name, QStringLiteral("MS Sans Serif"));
    QFontDialog* picker = &preferences->FontDialog1->Picker();
    ASSERT_EQ(preferences->FontDialog1->findChild<QFontDialog*>(), picker);

    // Enter in the face list presses OK and leaves the picker there for the next time.
    dialogs->OnFormOf<TFontDialog>([picker](TFontDialog& fonts) {
        QListView* faces = picker->findChild<QListView*>();
        ASSERT_NE(faces, nullptr);
        QTest::keyClick(faces, Qt::Key_Return);
        EXPECT_EQ(fonts.ModalResult, mrOk);
    });
    EXPECT_TRUE(preferences->FontDialog1->Execute());
    EXPECT_TRUE(picker->isVisibleTo(preferences->FontDialog1));
    EXPECT_EQ(preferences->FontDialog1->Font.Name, QStringLiteral("MS Sans Serif"));

    // OK without a change keeps the stored font, bold included; the colour is
    // chosen in the same dialog.
    dialogs->OnFormOf<TPreferencesForm>([this](TPreferencesForm& dialog) {
        dialogs->OnFormOf<TFontDialog>([](TFontDialog& fonts) {
            EXPECT_EQ(fonts.ColorCombo->count(), 17);  // the window-text colour, then sixteen
            fonts.ColorCombo->setCurrentIndex(fonts.ColorCombo->findText(QStringLiteral("Red")));
            fonts.ModalResult = mrOk;
        });
        dialog.SpeedButton4Click();
        dialog.BitBtn1->click();
    });
    form->ToolButton14Click();
    EXPECT_EQ(Key(QStringLiteral("FontName")), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(Key(QStringLiteral("FontStyle")), QStringLiteral("1"));
    EXPECT_EQ(Key(QStringLiteral("FontSize")), QStringLiteral("8"));
    EXPECT_EQ(Key(QStringLiteral("FontColor")), QString::number(clRed));
    EXPECT_EQ(Control<TThumbList>(*form, "ThumbListView")->ItemFont.Color, clRed);
    EXPECT_EQ(preferences->Label5->palette().color(QPalette::WindowText), QColor(Qt::red));

    // A new size alone keeps the stored face and bold.
    dialogs->OnFormOf<TPreferencesForm>([this, picker](TPreferencesForm& dialog) {
        dialogs->OnFormOf<TFontDialog>([picker](TFontDialog& fonts) {
            QFont bigger = picker->currentFont();
            bigger.setPointSize(12);
            picker->setCurrentFont(bigger);
            fonts.ModalResult = mrOk;
        });
        dialog.SpeedButton4Click();
        dialog.BitBtn1->click();
    });
    form->ToolButton14Click();
    EXPECT_EQ(Key(QStringLiteral("FontName")), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(Key(QStringLiteral("FontStyle")), QStringLiteral("1"));
    EXPECT_EQ(Key(QStringLiteral("FontSize")), QStringLiteral("12"));
    EXPECT_EQ(Key(QStringLiteral("FontColor")), QString::number(clRed));
}
