#pragma once
// TFilmClipForm, "Simple Film Clip Creator": the selected pictures offered,
// the clip's time line, a WAV sound track and a wipe transition, the AVI
// settings and the clip's name, and "Write Avi", which writes the clip with
// the AVI writer component placed on the form.

#include "output/AviWriter_2.h"
#include "platform/forms/FirstShowForm.h"
#include "platform/graphics/Bitmap.h"

#include <QString>
#include <memory>
#include <vector>

class ClipFrameMaker;
class PreferencesDoor;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QProgressBar;
class QSpinBox;
class ShownFolderDoor;
class TMediaPlayer;
class TOpenDialog;

// One picture of the lists: its file name and its own 66 x 66 thumbnail.
struct ClipImage {
    QString Name;
    std::unique_ptr<TBitmap> Thumbnail;
};

class TFilmClipForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TFilmClipForm(QWidget* parent = nullptr);
    ~TFilmClipForm() override;
    // The shown folder whose selected pictures make the clip, and the list's colours.
    void UseDoors(ShownFolderDoor& folder, PreferencesDoor& preferences)
    {
        folder_ = &folder;
        preferences_ = &preferences;
    }

    static constexpr int ItemWidth = 80;
    static constexpr int ItemHeight = 88;
    static constexpr int ThumbnailSide = 66;

    // The controls are made with the window's first show.
    QListWidget* ListBox1;  // images offered
    QListWidget* ListBox2;  // time line
    QLabel* Label3;         // images offered, counted
    QLabel* Label4;         // time-line entries, counted
    QLabel* Label6;         // "Image # " + selected offered image
    QLabel* Label5;         // "Image # " + selected time-line entry
    TButton* BitBtn1;       // "Add/Insert..."
    TButton* BitBtn2;       // "Add All"
    TButton* BitBtn3;       // "Remove All"
    TButton* BitBtn4;       // "Remove..."
    QLabel* Label13;        // the WAV file, "None"
    QLabel* Label14;        // its length
    TButton* Button2;       // "Browse..."
    TButton* BitBtn8;       // "Delete"
    TMediaPlayer* MediaPlayer1;
    QCheckBox* CheckBox2;  // "Use Transition effect"
    QComboBox* ComboBox5;  // the wipes
    QComboBox* ComboBox2;  // compressors
    TButton* BitBtn7;      // "Compress Options\r\n(if available)"
    QComboBox* ComboBox3;  // quality
    QComboBox* ComboBox1;  // pixel format
    QSpinBox* SpinEdit3;   // frame time in ms
    QComboBox* ComboBox4;  // frame size
    QCheckBox* CheckBox1;  // "Streth Images"
    QLineEdit* Edit1;      // clip name
    TButton* BitBtn5;      // "New Folder"
    QLabel* OutPutFileName;
    TButton* BitBtn10;  // "Write Avi"
    QProgressBar* ProgressBar1;
    QLabel* Label20;   // status
    QLabel* Label12;   // clip time
    QLabel* Label21;   // frames
    TButton* BitBtn6;  // "Close", result 1
    TOpenDialog* OpenDialog1;

    TAviWriter_2 AviWriter;

    // From showing to closing.
    std::vector<ClipImage> ClipImages;
    std::vector<ClipImage> TimeLine;
    QString ClipFolder;
    QString ClipPath;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
    void ListBox2DrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
    void ListBox1Click();
    void ListBox2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void Button2Click();
    void BitBtn8Click();
    void CheckBox2Click();
    void BitBtn7Click();
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void ComboBox4Change();
    void SpinEdit3Change();
    void Edit1KeyPress(QChar& key);
    void Edit1Change();
    void BitBtn5Click();
    void BitBtn10Click();
    void AviWriterProgress(TAviWriter_2* sender, int frameCount, bool& abort);
    void RefreshCodecList();
    void MyFilmClipTime();

private:
    // The controls, made with the first show.
    void BuildContents();
    void InsertIntoTimeLine(int offered);
    void ShowTimeLineCounters();
    void DrawEntry(QPainter& painter, const ClipImage& entry, const QRect& rect, bool selected);
    void SetClipPath();
    // Writes the time line into path; true when the writer completed the clip.
    bool WriteClip(const QString& path);
    void WriteFrames(const ClipFrameMaker& maker, int& framesWritten);
    // Says so and returns true when the time line is too long for a clip without compression.
    bool ClipTooLarge() const;
    void SetWriting(bool writing);

    bool writing_ = false;
    bool closeWaiting_ = false;
    ShownFolderDoor* folder_ = nullptr;
    PreferencesDoor* preferences_ = nullptr;
};

// Set when the film clip window wrote a clip in its last opening; cleared
// when it opens. The command reads it once the window has closed.
extern bool FilmClipCreated;
