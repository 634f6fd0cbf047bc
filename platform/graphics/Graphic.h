#pragma once
// The platform's graphic base class: every picture class (bitmap, JPEG, icon,
// metafile, and the format classes of formats/) derives from TGraphic and is
// created through the picture holder's registry by extension (Picture.h).

#include "platform/core/Streams.h"
#include "platform/graphics/Types.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TCanvas;
class TGraphic;

// Clipboard format numbers of the platform.
enum : unsigned { CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_DIB = 8, CF_ENHMETAFILE = 14, CF_HDROP = 15 };

enum TProgressStage { psStarting = 0, psRunning = 1, psEnding = 2 };
// Sender, stage, percent done (0..100), redraw now, the rectangle that changed, a message.
using TProgressEvent = std::function<void(TGraphic* sender, TProgressStage stage, uint8_t percent, bool redrawNow,
                                          const TRect& changed, const QString& message)>;
using TNotifyEvent = std::function<void(void* sender)>;

class TGraphic {
public:
    virtual ~TGraphic() = default;

    // The class name as the platform spells it ("TBitmap", "TPNGObject"): used
    // for the registry and for error texts.
    virtual QString ClassName() const = 0;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int width);    // default: raise EInvalidGraphicOperation
    virtual void SetHeight(int height);  // default: raise EInvalidGraphicOperation
    virtual bool Empty() const = 0;

    virtual bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value) { transparent_ = value; }

    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
    // Opens the file (a drive path) and loads it from a stream on it.
    virtual void LoadFromFile(const QString& fileName);
    // Writes through ReplaceFile: a failed save never loses the old file.
    virtual void SaveToFile(const QString& fileName);

    // Copies source into this graphic. The default asks source->AssignTo(*this)
    // and, when that cannot either, raises EConvertError "Cannot assign a <source
    // class> to a <this class>".
    virtual void Assign(const TGraphic& source);
    // Converts this graphic into dest where it knows how; the default raises
    // EConvertError as above.
    virtual void AssignTo(TGraphic& dest) const;

    // Whether graphic holds the same picture as this one. The default: the
    // same object, or one of the same class that saves the same bytes (two
    // empty graphics of a class are equal). A class may answer otherwise.
    virtual bool Equals(TGraphic& graphic);

    // Clipboard exchange, as the platform's clipboard holds pictures: a format
    // number, its data (a DIB block for CF_DIB and CF_BITMAP) and the palette
    // that goes with it. The defaults raise EInvalidGraphic "Unsupported
    // clipboard format".
    virtual void LoadFromClipboardFormat(unsigned format, const QByteArray& data, const std::vector<TRGBQuad>& palette);
    virtual void SaveToClipboardFormat(unsigned& format, QByteArray& data, std::vector<TRGBQuad>& palette);

    // Draws the picture stretched into rect of the canvas (TCanvas::StretchDraw
    // and TCanvas::Draw call this).
    virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;

    TProgressEvent OnProgress;
    TNotifyEvent OnChange;

protected:
    // Calls OnProgress when set.
    void Progress(TProgressStage stage, uint8_t percent, bool redrawNow, const TRect& changed, const QString& message);
    // Calls OnChange when set.
    void Changed();

private:
    bool transparent_ = false;
};

// A graphic class as the registry keeps it: its name and a factory.
struct TGraphicClass {
    QString name;
    std::function<std::unique_ptr<TGraphic>()> create;
};

template <class T>
TGraphicClass GraphicClassOf(const QString& name)
{
    return {name, [] { return std::unique_ptr<TGraphic>(new T()); }};
}
