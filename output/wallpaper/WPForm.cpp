/*
 * Previews a picture on a miniature of the screen and stores the chosen wallpaper values. Each
 * show scales the previewed picture once into WallpaperBitmap, and a change of position redraws
 * Image1 from that bitmap. The handlers leave position and colour in public fields that last until
 * the next show resets them, so a caller can read them after the dialog closes. SetWallpaper is
 * static and uses none of that state.
 */
#include "output/wallpaper/WPForm.h"

#include "main/shared/MainWindowDoor.h"
#include "platform/forms/Controls.h"
#include "platform/forms/RadioGroup.h"
#include "platform/graphics/Canvas.h"
#include "platform/win/Desktop.h"
#include "platform/win/Registry.h"
#include "platform/win/Screen.h"
#include "platform/win/Shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int FormWidth = 333;
}

QString WallpaperFileName() { return Win::AppDataFolder() + QStringLiteral("\\My_DavivVorna_Wallpaper.bmp"); }

TWPForm::TWPForm(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("WPForm"));
    setWindowTitle(QStringLiteral("Set Wallpaper"));
    setFixedWidth(FormWidth);
}

void TWPForm::BuildContents()
{
    auto* layout = new QVBoxLayout(this);
    // No margins or spacing, because FormShow fixes the window's height to the plain sum of
    // Label1, the miniature and Panel2.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Label1 = Named(new QLabel(this), "Label1");
    Label1->setFixedHeight(20);
    layout->addWidget(Label1);
    Panel1 = Named(new TPanel(QString(), this), "Panel1");
    Panel1->setFixedWidth(FormWidth);
    layout->addWidget(Panel1);
    Image1 = Named(new TImage(Panel1), "Image1");
    Panel2 = Named(new TPanel(QString(), this), "Panel2");
    Panel2->setFixedHeight(160);
    layout->addWidget(Panel2);
    // The two choices side by side, the colour and the buttons below them.
    auto* controls = new QVBoxLayout(Panel2);
    auto* choices = new QHBoxLayout;
    RadioGroup2 = Named(new TRadioGroup(QStringLiteral("Wallpaper"),
                                        {QStringLiteral("Set Image as Wallpaper"), QStringLiteral("None")}, Panel2),
                        "RadioGroup2");
    RadioGroup1
        = Named(new TRadioGroup(QStringLiteral("Position"),
                                {QStringLiteral("Center"), QStringLiteral("Stretch"), QStringLiteral("Tile")}, Panel2),
                "RadioGroup1");
    choices->addWidget(RadioGroup2, 3);
    choices->addWidget(RadioGroup1, 2);
    controls->addLayout(choices);
    auto* row = new QHBoxLayout;
    Shape1 = Named(new TShape(Panel2), "Shape1");
    Shape1->setFixedSize(40, 24);
    ColorBtn = Named(new QPushButton(QStringLiteral("Desktop Color"), Panel2), "ColorBtn");
    BitBtn1 = Named(new TButton(QStringLiteral("OK"), Panel2), "BitBtn1");
    BitBtn1->ModalResult = mrOk;
    BitBtn1->setDefault(true);
    BitBtn2 = Named(new TButton(QStringLiteral("Cancel"), Panel2), "BitBtn2");
    BitBtn2->ModalResult = mrCancel;
    for (QWidget* w : std::initializer_list<QWidget*>{Shape1, ColorBtn, BitBtn1, BitBtn2})
        row->addWidget(w);
    controls->addLayout(row);
    ColorDialog1 = Named(new TColorDialog(this), "ColorDialog1");

    // Each handler runs inside HandleExceptions, since Qt does not support exceptions that leave a
    // slot and unwind through its event loop.
    RadioGroup1->OnClick = [this] { Application->HandleExceptions([this] { RadioGroup1Click(); }); };
    RadioGroup2->OnClick = [this] { Application->HandleExceptions([this] { RadioGroup2Click(); }); };
    connect(ColorBtn, &QPushButton::clicked, this,
            [this] { Application->HandleExceptions([this] { ColorBtnClick(); }); });
}

TWPForm::~TWPForm() = default;

// Stretch (1) stores TileWallpaper "0" and WallpaperStyle "2", tile (2) stores "1" and "0", and
// any other style stores "0" and "0", which is centre. ApplyDesktopWallpaper takes no arguments,
// so the values are written before it is called.
bool TWPForm::SetWallpaper(const QString& fileName, int style)
{
    Win::RegistryFile& registry = Win::Registry();
    registry.WriteString(Win::DesktopKey, QStringLiteral("Wallpaper"), fileName);
    registry.WriteString(Win::DesktopKey, QStringLiteral("TileWallpaper"), style == 2 ? "1" : "0");
    registry.WriteString(Win::DesktopKey, QStringLiteral("WallpaperStyle"), style == 1 ? "2" : "0");
    return Win::ApplyDesktopWallpaper();
}

void TWPForm::SetPanelColor(TColor color)
{
    Panel1Color = color;
    Panel1->SetColors(ToQColor(color), QColor());
    Panel1->update();
}

void TWPForm::FormShow()
{
    // Comes first because the controls used below exist only once the first show has run
    // BuildContents.
    TFirstShowForm::FormShow();
    Image1->Stretch = true;
    Image1->Center = true;
    const QSize screen = Win::ScreenSize();
    const int panelWidth = FormWidth;
    // Keeps the screen's proportions at the fixed width: a 1920 x 1080 screen gives 1080 * 333 /
    // 1920 = 187.3, cut to 187.
    const int panelHeight = std::max(1, int(double(screen.height() * panelWidth) / screen.width()));
    Panel1->setFixedHeight(panelHeight);
    Image1->setGeometry(0, 0, panelWidth, panelHeight);
    setFixedHeight(Label1->height() + panelHeight + Panel2->height());

    // The preview picture at the scale of the miniature screen, at least 1 x 1.
    TGraphic* preview = preview_->PreviewGraphic();
    const int width = preview ? preview->Width() : 0, height = preview ? preview->Height() : 0;
    TBitmap picture(std::max(1, width), std::max(1, height));
    if (preview && !preview->Empty())
        picture.Canvas().Draw(0, 0, *preview);
    // A 960 x 540 picture on a 1920 x 1080 screen becomes 166 x 93 on the 333 x 187 miniature. The
    // minimum of 1 also matters to the tile case of RadioGroup1Click, which divides by both sizes.
    const int miniWidth = std::max(1, int(double(width * panelWidth) / screen.width()));
    const int miniHeight = std::max(1, int(double(height * panelHeight) / screen.height()));
    WallpaperBitmap = TBitmap(miniWidth, miniHeight);
    WallpaperBitmap.Canvas().StretchDraw(Rect(0, 0, miniWidth, miniHeight), picture);

    Label1->setText(QStringLiteral("     Screen Size = %1 x %2 pixels").arg(screen.width()).arg(screen.height()));
    const TColor desktop = Win::DesktopColor();
    SetPanelColor(desktop);
    ColorDialog1->Color = desktop;
    DesktopColor = desktop;
    Shape1->SetColors(clBlack, desktop);
    RadioGroup1->SetItemIndex(1);
    RadioGroup2->SetItemIndex(0);
    // Draws the first preview. It needs WallpaperBitmap ready and RadioGroup2 already back at 0,
    // since RadioGroup1Click does nothing while "None" is left chosen from an earlier run.
    RadioGroup1Click();
    Application->ProcessMessages();
}

void TWPForm::RadioGroup1Click()
{
    // Under "None" a new position is not recorded yet; RadioGroup2Click calls this method again
    // when the image is chosen, and the position is picked up then.
    if (RadioGroup2->ItemIndex() == 1)
        return;
    Image1->ClearPicture();
    // The fixed height set in FormShow is also the maximum height, so this gives the computed size
    // whether or not a layout pass has run.
    const int panelWidth = FormWidth, panelHeight = Panel1->maximumHeight();
    switch (RadioGroup1->ItemIndex()) {
    case 0:
        Image1->Stretch = false;
        Image1->Center = true;
        Image1->setGeometry(0, 0, panelWidth, panelHeight);
        Image1->Picture.Assign(&WallpaperBitmap);
        WallpaperPosition = 0;
        break;
    case 1:
        Image1->Stretch = true;
        Image1->Proportional = false;
        Image1->Center = true;
        Image1->setGeometry(0, 0, panelWidth, panelHeight);
        Image1->Picture.Assign(&WallpaperBitmap);
        WallpaperPosition = 1;
        break;
    case 2: {
        Image1->Stretch = false;
        Image1->Center = false;
        // Whole copies from the top left corner, the last row and column cut
        // at the panel's edge.
        TBitmap tiles(panelWidth, panelHeight);
        const int w = WallpaperBitmap.Width(), h = WallpaperBitmap.Height();
        // With a 166 x 93 miniature on a 333 x 187 panel, 333 / 166 = 2 gives columns at 0, 166
        // and 332, the last showing one pixel. When a size divides exactly, the extra row or
        // column falls outside the bitmap.
        for (int row = 0; row <= panelHeight / h; ++row)
            for (int column = 0; column <= panelWidth / w; ++column)
                tiles.Canvas().Draw(column * w, row * h, WallpaperBitmap);
        Image1->setGeometry(0, 0, panelWidth, panelHeight);
        Image1->Picture.Assign(&tiles);
        WallpaperPosition = 2;
        break;
    }
    default: break;
    }
    Image1->update();
}

bool TWPForm::ImageChosen() const { return RadioGroup2->ItemIndex() == 0; }

// Sets the colour dialog as well, so that it next opens on the colour the miniature shows.
void TWPForm::TakePanelColor()
{
    ColorDialog1->Color = Panel1Color;
    DesktopColor = Panel1Color;
}

// "None" clears only the shown picture. WallpaperBitmap and WallpaperPosition stay, so going back
// to the image can redraw it without scaling again.
void TWPForm::RadioGroup2Click()
{
    if (ImageChosen()) {
        RadioGroup1Click();
        return;
    }
    Image1->ClearPicture();
    Image1->repaint();
    TakePanelColor();
}

// Cancelling the colour dialog leaves DesktopColor and the miniature as they were. SetPanelColor
// also updates Panel1Color, so a later TakePanelColor keeps the colour picked here.
void TWPForm::ColorBtnClick()
{
    if (!ColorDialog1->Execute())
        return;
    DesktopColor = ColorDialog1->Color;
    SetPanelColor(DesktopColor);
    Shape1->SetColors(clBlack, DesktopColor);
    Shape1->update();
}
