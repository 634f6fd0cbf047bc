#pragma once
// TPicture: the picture holder. LoadFromFile picks the graphic class registered
// for the file's extension (the last registration wins), creates it and lets it
// load the file. The registry starts with "wmf" and "emf" (TMetafile), "ico"
// (TIcon) and "bmp" (TBitmap); formats/ appends its classes at start-up.

#include "platform/graphics/Graphic.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class TBitmap;

struct TFileFormatEntry {
    QString extension;    // without the dot, lower-cased
    QString description;  // shown in file dialogs
    int descriptionId = 0;
    TGraphicClass graphicClass;
};

struct TClipboardFormatEntry {
    unsigned format = 0;
    TGraphicClass graphicClass;
};

class TPicture {
public:
    TPicture();
    ~TPicture();

    TGraphic* Graphic() const { return graphic_.get(); }
    // Takes ownership; nullptr empties the holder.
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    // Hands the graphic over and leaves the holder empty.
    std::unique_ptr<TGraphic> ReleaseGraphic() { return std::move(graphic_); }
    // The graphic as a bitmap: when the holder holds something else it is
    // replaced by an empty bitmap first.
    TBitmap& Bitmap();
    int Width() const;
    int Height() const;

    // Raises EInvalidGraphic "Unknown picture file extension (.%s)" when no class
    // carries the extension; errors of the class's loading pass through.
    void LoadFromFile(const QString& fileName);
    void Assign(const TGraphic* graphic);
    // Creates the class registered last for the clipboard format and lets it
    // load the format's data; raises EInvalidGraphic "Unsupported clipboard
    // format" when no class carries the format (errors of the class's loading
    // pass through). The holder keeps its graphic when it raises.
    void LoadFromClipboardFormat(unsigned format, const QByteArray& data, const std::vector<TRGBQuad>& palette);

    // Passed to the graphic while it loads.
    TProgressEvent OnProgress;

    static void RegisterFileFormat(const QString& extension, const QString& description,
                                   const TGraphicClass& graphicClass);
    // The clipboard-format list starts with CF_METAFILEPICT and CF_ENHMETAFILE
    // (TMetafile) and CF_BITMAP (TBitmap); this appends.
    static void RegisterClipboardFormat(unsigned format, const TGraphicClass& graphicClass);
    // Takes the class's registrations back, of files and of clipboard formats.
    static void UnregisterGraphicClass(const QString& className);
    static const std::vector<TFileFormatEntry>& FileFormats();
    static const std::vector<TClipboardFormatEntry>& ClipboardFormats();
    // The class that loads an extension (with or without the dot), or nullptr.
    static const TGraphicClass* FindFileFormat(const QString& extension);
    // Registers a named clipboard format with the system ("GIF Image") and
    // returns its number, the same for the same name in any case.
    static unsigned RegisterClipboardFormatName(const QString& name);

private:
    std::unique_ptr<TGraphic> graphic_;
};
