#pragma once
// A drive table of temporary folders: C: a fixed drive holding an archive and
// the program's data, E: a removable drive, F: a CD drive, G: a fixed drive
// without an archive, and H: a fixed drive whose root lies inside C:. A
// catalogue over a recording view, the modal seam scripted, and a Trash of the
// test's own (its data folder "xdg" beside the drives).

#include "main/catalogue/Catalogue.h"
#include "platform/forms/ModalSeam.h"
#include "tests/support/Environment.h"
#include "tests/support/FakeView.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class FolderFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The native path of a drive path.
    static QString Native(const QString& drivePath);
    // Makes a folder (drive path) with every missing parent.
    static void MakeFolder(const QString& drivePath);
    static void WriteFile(const QString& drivePath, const QByteArray& bytes = "data");
    static bool Exists(const QString& drivePath);
    // The texts of the message boxes shown so far.
    QStringList MessageTexts() const;

    QTemporaryDir temp;
    std::optional<DriveTable> drives;
    std::optional<ScopedEnv> dataHome;
    FakeView view;
    Catalogue catalogue{view};
    ScriptedDialogs dialogs;
};
