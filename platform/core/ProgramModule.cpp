/*
 * Finds and loads a shared library when one of its functions is first asked for. Function holds
 * the mutex from the loaded check to the lookup, so threads that ask at the same time share one
 * load.
 */
#include "platform/core/ProgramModule.h"

#include "platform/core/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

ProgramModule::ProgramModule(const QString& fileName, const QString& what) : fileName_(fileName), what_(what) {}

QStringList ProgramModule::Folders()
{
    // The named folder replaces the others: a module missing there is not looked for elsewhere.
    if (!qEnvironmentVariableIsEmpty("PIXVALE_MODULES"))
        return {qEnvironmentVariable("PIXVALE_MODULES")};
    QStringList folders{QCoreApplication::applicationDirPath()};
#ifdef PIXVALE_BUILD_MODULES
    folders << QStringLiteral(PIXVALE_BUILD_MODULES);
#endif
    return folders;
}

QFunctionPointer ProgramModule::Function(const char* name)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!library_.isLoaded()) {
        // Absolute paths, so that the loader never searches folders of its
        // own. The first that exists; with none, the first gives the reason.
        QStringList paths;
        for (const QString& folder : Folders())
            paths << QDir(folder).absoluteFilePath(fileName_);
        const auto found
            = std::find_if(paths.cbegin(), paths.cend(), [](const QString& path) { return QFileInfo::exists(path); });
        // Folders() gives at least one entry, so front() is valid here.
        const QString path = found != paths.cend() ? *found : paths.front();
        library_.setFileName(path);
        if (!library_.load())
            throw Exception(QStringLiteral("%1 cannot be loaded: %2").arg(what_, library_.errorString()));
    }
    // A missing function raises but leaves the library loaded, so later calls for other names go
    // straight to the lookup.
    const QFunctionPointer function = library_.resolve(name);
    if (!function)
        throw Exception(QStringLiteral("%1 cannot be loaded: %2 has no function %3")
                            .arg(what_, library_.fileName(), QString::fromLatin1(name)));
    return function;
}
