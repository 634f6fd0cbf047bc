#pragma once
// The names the file commands give the files they write: never the name of a
// file that exists in the target folder at that moment.

#include <QString>
#include <functional>

enum class FreeNameRule {
    // Copy, Move, quick save and Save As: the name itself, else base + "_" + n.
    Copy,
    // Paste File(s) and dropped files: the name itself, else base + "_Copy" + n.
    Paste,
    // Rename: name + extension, else name + "_" + n + extension, with one
    // counter for the whole command raised before each use.
    Rename,
    // Rename with "Successive files numeration": name + "_" + n + extension always.
    RenameNumbered,
};

// Whether a name is taken; by default anything of that path on the disk
// (a file, a folder, a dangling link).
using ExistsTest = std::function<bool(const QString& path)>;

// The free name in folder (ending in a backslash) for name. For the Copy and
// Paste rules name is the source file's name and the counter starts at 1 for
// each file; for the Rename rules name is the new base name, extension the old
// file's extension (with its dot and case), and counter is the command's
// counter, raised before each use. The extension keeps its dot and case;
// "_Copy" is added once.
QString FreeName(FreeNameRule rule, const QString& folder, const QString& name, const QString& extension = QString(),
                 int* counter = nullptr, const ExistsTest& exists = {});

// Whether anything of that drive path is on the disk (a file, a folder, a
// dangling link).
bool NameTaken(const QString& path);

// One message for the failures of a command: the reasons, one a line (at most
// ten, then how many more).
QString FailuresText(const QString& heading, const QStringList& reasons);
