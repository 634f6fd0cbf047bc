#pragma once
// "Find in Internet..." (InternetButtonClick): opens the search window with a
// new collection and, when it closes with "Save To...", writes every collected
// picture into a chosen folder as the file-name box's text and a three-digit
// number (Image001.png ...), entering each into the catalogue.

class MainWindowDoor;
class TInternetSearchForm;

class InternetCommand {
public:
    InternetCommand(MainWindowDoor& form, TInternetSearchForm& search) : form_(form), search_(search) {}
    void InternetButtonClick();

private:
    MainWindowDoor& form_;
    TInternetSearchForm& search_;
};

// Attaches the command to the main window's "Find in Internet..." button.
void AttachInternetCommands(MainWindowDoor& form, TInternetSearchForm& search);
