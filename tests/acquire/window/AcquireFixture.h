#pragma once
// The main window with the commands that bring new pictures in attached, the
// paste dialog, and a shown folder C:\shown beside an empty C:\other.

#include "tests/editing/window/EditingFixture.h"

#include "acquire/window/GetDeskTopForm.h"
#include "acquire/window/PasteClipboardForm.h"
#include "acquire/window/ScanForm.h"

#include <memory>

class AcquireFixture : public EditingFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    void WireWindows() override;
    // The paste dialog, when it shows next, saves under its proposed name into
    // the shown folder, keeping its caption in caption when given.
    void SaveNextPaste(QString* caption = nullptr);

    const QString Shown = QStringLiteral("C:\\shown");
    const QString Other = QStringLiteral("C:\\other");
    // The dialogs the commands open, made before the main window starts as
    // the program makes them.
    std::unique_ptr<TPasteClipboardForm> paste;
    std::unique_ptr<TScanForm> scan;
    std::unique_ptr<TGetDeskTopForm> screenshot;
};
