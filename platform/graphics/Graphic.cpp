/*
 * Supplies the shared behaviour that picture classes inherit: file access and comparison are built
 * on the virtual stream methods, while resizing, clipboard exchange and conversion raise until a
 * class overrides them. Assignment is a hand-off in two steps, from the target's Assign to the
 * source's AssignTo. Progress and change events go to the handlers, if set.
 */
#include "platform/graphics/Graphic.h"

#include "platform/core/SafeWrite.h"
#include "platform/core/SysUtils.h"

void TGraphic::SetWidth(int)
{
    throw EInvalidGraphicOperation(QStringLiteral("Cannot change the size of a %1").arg(ClassName()));
}

void TGraphic::SetHeight(int)
{
    throw EInvalidGraphicOperation(QStringLiteral("Cannot change the size of a %1").arg(ClassName()));
}

void TGraphic::LoadFromFile(const QString& fileName)
{
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const QString& fileName)
{
    ReplaceFile(fileName, [this](TStream& stream) { SaveToStream(stream); });
}

void TGraphic::Assign(const TGraphic& source)
{
    // Without this, assigning a graphic to itself would reach AssignTo, which by default raises.
    if (&source == this)
        return;
    source.AssignTo(*this);
}

void TGraphic::AssignTo(TGraphic& dest) const
{
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(ClassName(), dest.ClassName()));
}

void TGraphic::LoadFromClipboardFormat(unsigned, const QByteArray&, const std::vector<TRGBQuad>&)
{
    throw EInvalidGraphic(QStringLiteral("Unsupported clipboard format"));
}

void TGraphic::SaveToClipboardFormat(unsigned&, QByteArray&, std::vector<TRGBQuad>&)
{
    throw EInvalidGraphic(QStringLiteral("Unsupported clipboard format"));
}

void TGraphic::Progress(TProgressStage stage, uint8_t percent, bool redrawNow, const TRect& changed,
                        const QString& message)
{
    if (OnProgress)
        OnProgress(this, stage, percent, redrawNow, changed, message);
}

bool TGraphic::Equals(TGraphic& graphic)
{
    if (&graphic == this)
        return true;
    if (graphic.ClassName() != ClassName())
        return false;
    // Saving an empty graphic may raise, as TIcon's does, so emptiness is settled before any bytes
    // are written; an empty and a filled graphic are unequal.
    if (Empty() || graphic.Empty())
        return Empty() && graphic.Empty();
    TMemoryStream mine, theirs;
    SaveToStream(mine);
    graphic.SaveToStream(theirs);
    return mine.Bytes() == theirs.Bytes();
}

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(this);
}
