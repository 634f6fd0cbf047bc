#pragma once
// TButManager, "Edit Quick Save Manager Preferences": which category buttons
// of the quick-save panel show, and the user's own album items of each
// category (a caption, the album folder's name, with one of 204 pictures).
// Every change reaches the main window's buttons and album menus at once;
// items are written into the settings file as they are added or deleted, the
// buttons' visibility whenever the dialog closes.

#include "main/settings/Settings.h"
#include "platform/forms/FirstShow.h"
#include "platform/forms/FirstShowForm.h"

#include <array>

class AlbumsDoor;
class PreferencesDoor;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

class TButManager : public TFirstShowForm {
    Q_OBJECT
public:
    // albums: the main window's album menus and category buttons the dialog
    // edits; preferences: the settings file they are kept in.
    TButManager(AlbumsDoor& albums, PreferencesDoor& preferences, QWidget* parent = nullptr);
    ~TButManager() override;

    // The controls are made with the window's first show.
    QLabel* Label1;  // "  1. Choose Button ..."
    // LMDSpeedButton1 .. 18: one pressed at a time; Tag = category number.
    std::array<QToolButton*, Settings::CategoryCount> LMDSpeedButtons{};
    QButtonGroup* CategoryGroup;
    // The check boxes ticked for shown buttons, in the order of
    // Settings::CategoryButtons (AnimalBox first, HealthBox last).
    std::array<QCheckBox*, Settings::CategoryCount> Boxes{};
    QLabel* Label2;          // "You choose: " + the pressed button's caption
    QListWidget* ListView1;  // the album items of the chosen category
    QLabel* Label5;
    TButton* BitBtn4;  // "Delete"
    QLabel* Label3;
    QLineEdit* Edit1;  // the new item's caption
    QLabel* Label4;
    QListWidget* ListView2;  // "Image 1" .. "Image 204", their pictures made on the first show
    QCheckBox* CheckBox1;    // "Random Image"
    TButton* BitBtn3;        // "Add"
    TButton* BitBtn2;        // OK

    // The pressed category, 1..18.
    int CurrentCategory = 4;

    // The boxes from the stored "Buttons" states (indexed as Settings::CategoryButtons),
    // kept for the boxes' making when they are not made yet.
    void SetBoxes(const Settings::ButtonStates& shown);

    void FormCreate();
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void LMDSpeedButton1Click(QToolButton* sender);
    void Edit1KeyPress(QChar& key);
    void BitBtn3Click();  // Add
    void BitBtn4Click();  // Delete

    void AnimalBoxClick();
    void TravelBoxClick();
    void TransportBoxClick();
    void SportBoxClick();
    void ScienceBoxClick();
    void PlantsBoxClick();
    void DavivBoxClick();
    void PeopleBoxClick();
    void ModernBoxClick();
    void MachineryBoxClick();
    void LandscapesBoxClick();
    void IncidentsBoxClick();
    void HobbyBoxClick();
    void ArchitectureBoxClick();
    void ArtBoxClick();
    void BasketBoxClick();
    void FavoritesBoxClick();
    void HealthBoxClick();

private:
    // The controls, made with the first show.
    void BuildContents();
    // Shows or hides the main window's button of the box at index i.
    void BoxClick(size_t i);
    // ListView1 from the current category's album menu.
    void FillAlbumList();
    // The pictures of ListView2's items.
    void PaintImages();

    AlbumsDoor& albums_;
    PreferencesDoor& preferences_;
    FirstShowContents images_;
    // The boxes' states, for the boxes made after the start-up set them.
    Settings::ButtonStates boxStates_ = Settings::AllButtonsShown;
};
