#pragma once
// "Find in Internet..." (InternetButtonClick): opens the search window with a
// new collection and, when it closes with "Save To...", writes every collected
// picture into a chosen folder as the file-name box's text and a three-digit
// number (Image001.png ...), entering each into the catalogue. A picture that
// cannot be written is named in a message, and it and the pictures after it
// are offered another folder.

#include "acquire/internet/InternetSearchForm.h"

#include <QString>

class MainWindowDoor;

class InternetCommand {
public:
    InternetCommand(MainWindowDoor& form, TInternetSearchForm& search) : form_(form), search_(search) {}
    void InternetButtonClick();

private:
    // The pictures of one save, the first not written yet, and the batch's
    // collision counter.
    struct Batch {
        CollectedImageList& pictures;
        QString text;
        QString extension;
        size_t next = 0;
        int collisions = 0;
    };
    // Writes the batch from its next picture into a folder the user chooses
    // (nothing when the folder dialog is cancelled). A write error passes
    // on, next naming the picture that failed.
    void SaveBatch(Batch& batch);

    MainWindowDoor& form_;
    TInternetSearchForm& search_;
};

// Attaches the command to the main window's "Find in Internet..." button.
void AttachInternetCommands(MainWindowDoor& form, TInternetSearchForm& search);
