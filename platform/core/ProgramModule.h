#pragma once
// A module of the program: a shared library built beside the program and
// loaded on the first use of what it holds, so that the libraries behind it
// are mapped only when a window needs them, never at start-up. A module is
// looked up in the folder PIXVALE_MODULES names when it is not empty, else beside
// the program, then in the program's folder of the build tree (tests and
// benchmarks run from folders of their own). Once loaded it stays loaded for
// the run; a load that failed is tried again on the next use.

#include <QLibrary>
#include <QString>
#include <QStringList>
#include <mutex>

class ProgramModule {
public:
    // fileName: the module's file ("pixvale_web.so"); what: what it holds, as
    // the failure names it ("The browser engine").
    ProgramModule(const QString& fileName, const QString& what);
    ProgramModule(const ProgramModule&) = delete;
    ProgramModule& operator=(const ProgramModule&) = delete;

    // The address of a function of the module, which is loaded first when it
    // is not yet; raises Exception("<what> cannot be loaded: <reason>").
    QFunctionPointer Function(const char* name);

    // The library the module's entry of that name returns: a function that
    // takes nothing and gives an object kept for the run. Raises as Function.
    template <class Library>
    Library& Entry(const char* name)
    {
        return *reinterpret_cast<Library* (*)()>(Function(name))();
    }

    // The folders looked in, in order.
    static QStringList Folders();

private:
    QString fileName_;
    QString what_;
    QLibrary library_;
    std::mutex mutex_;
};
