/*
 * Fills and places a small fixed-size dialog. The constructor sets only the name, title and size
 * and hands the base form a callback that builds the controls, so the control pointers must not be
 * used before that callback has run. FormShow lets the base form do its part first and then
 * centres the box on the primary screen.
 */
#include "main/window/About.h"

#include "main/window/Splash.h"
#include "platform/forms/Controls.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* parent) : TFirstShowForm(parent, [this] { BuildContents(); })
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(320, 190);
}

void TAboutBox::BuildContents()
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    ProgramIcon = Named(new QLabel(this), "ProgramIcon");
    // The 165 by 150 cut-out is shrunk with its proportions kept: the height of 87 is the tighter
    // limit, and 87 * 165 / 150 gives a width of 95.
    ProgramIcon->setPixmap(QPixmap::fromImage(
        TSplashForm::Picture().copy(80, 100, 165, 150).scaled(96, 87, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    ProgramIcon->setFrameShape(QFrame::Panel);
    ProgramIcon->setFrameShadow(QFrame::Sunken);
    row->addWidget(ProgramIcon);
    auto* texts = new QVBoxLayout;
    ProductName = Named(new QLabel(QStringLiteral("Pixvale"), this), "ProductName");
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    ProductName->setFont(bold);
    Version = Named(new QLabel(QStringLiteral("Version 1.1"), this), "Version");
    texts->addStretch();
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    texts->addStretch();
    row->addLayout(texts, 1);
    layout->addLayout(row);
    OKButton = Named(new TButton(QStringLiteral("OK"), this), "OKButton");
    OKButton->ModalResult = mrOk;
    OKButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addStretch();
    layout->addLayout(buttons);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::FormShow()
{
    TFirstShowForm::FormShow();
    // Without a screen the box stays where it is. On a 1920 by 1080 screen at the origin, the
    // centres (959, 539) and (159, 94) put its corner at (800, 445).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    Application->ProcessMessages();
}
