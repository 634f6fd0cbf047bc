#pragma once
// TMeanForm, "Create Series in One": loads the selected pictures once, blends
// them one after the other into one picture and shows it; the blend value and
// the "Shadow Effect" blend can be changed and the series is made again.

#include "platform/forms/FirstShowForm.h"
#include "platform/forms/Timer.h"

#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class ShownFolderDoor;
class TBitmap;
class TImage;
class TPanel;

// A round gauge that fills like a pie as its progress grows.
class TPieGauge : public QWidget {
    Q_OBJECT
public:
    explicit TPieGauge(QWidget* parent = nullptr);
    int MaxValue = 100;
    int Progress = 0;
    void SetProgress(int progress);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TMeanForm : public TFirstShowForm {
    Q_OBJECT
public:
    explicit TMeanForm(QWidget* parent = nullptr);
    ~TMeanForm() override;
    // The shown folder whose selected pictures the window blends.
    void UseDoors(ShownFolderDoor& folder) { folder_ = &folder; }

    // The controls are made with the window's first show.
    TPanel* Panel1;     // status caption, holding Image1
    TImage* Image1;     // the picture loading, then the result
    QLabel* Label1;     // "<n> images loaded"
    QSlider* BlendBar;  // 10..240
    QLabel* Label2;     // its value
    QCheckBox* ShadowCheckBox;
    TPieGauge* Gauge1;
    QLineEdit* Edit1;
    QComboBox* ComboBox1;
    TButton* BitBtn8;  // "Save To...", 10
    TButton* BitBtn3;  // Cancel
    TTimer Timer1{500, false};

    // From showing to closing: the names in list order, their pictures at full
    // size (24-bit) and the blend (32-bit).
    QStringList SeriesNames;
    std::vector<std::unique_ptr<TBitmap>> SeriesImages;
    std::unique_ptr<TBitmap> SeriesResult;

    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void Timer1Timer();
    void BlendBarChange();
    void BlendBarMouseUp(Qt::MouseButton button);
    void ShadowCheckBoxMouseUp();
    void LoadSeries();
    void BuildSeries();
    // The shadow blend of two pictures into SeriesResult.
    void AlphaBlendBitmaps(const TBitmap& base, const TBitmap& over);

    // The result's name as typed in "File Name:" and the index of the format
    // chosen in "File Extensions:".
    QString ResultName() const;
    void SetResultName(const QString& name);
    int ExtensionIndex() const;

private:
    // The controls, made with the first show.
    void BuildContents();
    ShownFolderDoor* folder_ = nullptr;
};
