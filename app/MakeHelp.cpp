// Writes the help document "pixvale_help.pdf" that the Help command opens: a
// short guide to the main window, laid out by Qt's PDF writer at build time.
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

namespace {

// HTML for QTextDocument, which supports only a subset of tags and styles. The raw string keeps
// quotes and line breaks as typed, and main decodes it as UTF-8.
const char* const Guide = R"(
<h1>Pixvale</h1>
<p><i>Version 1.1 &mdash; a photo organizer</i></p>
<h2>1. Choose a folder</h2>
<p>The <b>Folders</b> page on the left shows your drives and folders. Choose a folder and its
pictures and videos appear as thumbnails in the centre. The first visit builds the thumbnails one
by one; later visits show them at once from the thumbnail cache. The history box above the tree
takes you back to folders you have seen.</p>
<p>The <b>Daviv Archive(s)</b> page lists the drives that hold a photo archive (the folder
"My Daviv Archive Vorna" at the root of a drive) and shows its categories and albums.</p>
<h2>2. Select files and work with them</h2>
<p>Click a thumbnail to preview it below the folder tree; Ctrl and Shift select several.
Press and hold the mouse button on the preview to magnify the picture and move the mouse to pan
across it. Videos (.avi) play in the preview pane with Play, Pause, Stop, Rewind and the sound
level. The <b>Attributes</b> box in the status bar shows or hides the file details beside each
thumbnail. The ribbon on top holds the commands, page by page; the mouse wheel turns its pages.</p>
<h2>3. Save to an album</h2>
<p>The quick-save panel on the right files the selected pictures into the albums of your archive.
The narrow strip at the right edge opens and closes it.</p>
<h2>Preferences</h2>
<p><b>Preferences &gt; Program...</b> sets the thumbnail colours and font, the shadow under the
thumbnails, whether a selected video starts by itself, the slideshow time, the screenshot window
and the quality used when pictures are saved.</p>
)";

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform while QGuiApplication is constructed, so this has to come first. The
    // offscreen platform lets the program run on a build machine without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The output path is the one argument needed; without it nothing is written and the exit code
    // 2 tells the build so.
    if (argc < 2)
        return 2;
    QPdfWriter writer(QString::fromLocal8Bit(argv[1]));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(QStringLiteral("Pixvale Help"));
    // Has to precede the reading of width and height below, which are counted in dots at this
    // resolution.
    writer.setResolution(96);
    QTextDocument guide;
    guide.setHtml(QString::fromUtf8(Guide));
    // A document with a page height of its own is printed as it is paginated. Without one, print
    // would lay out a copy with its own margins and page numbers.
    guide.setPageSize(QSizeF(writer.width(), writer.height()));
    guide.print(&writer);
    return 0;
}
