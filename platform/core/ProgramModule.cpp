#include "platform/core/ProgramModule.h"

#include "platform/core/SysUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

ProgramModule::ProgramModule(const QString& fileName, const QString& what) : fileName_(fileName), what_(what) {}

QStringList ProgramModule::Folders()
{
    if (qEnvironmentVariableIsSet("PIXVALE_MODULES"))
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
        // The first folder that holds the module; with none, the first folder
        // gives the failure its reason.
        const QStringList folders = Folders();
        QString path = QDir(folders.value(0)).filePath(fileName_);
        for (const QString& folder : folders)
            if (QFileInfo::exists(QDir(folder).filePath(fileName_))) {
                path = QDir(folder).filePath(fileName_);
                break;
            }
        library_.setFileName(path);
        if (!library_.load())
            throw Exception(QStringLiteral("%1 cannot be loaded: %2").arg(what_, library_.errorString()));
    }
    const QFunctionPointer function = library_.resolve(name);
    if (!function)
        throw Exception(QStringLiteral("%1 cannot be loaded: %2 has no function %3")
                            .arg(what_, library_.fileName(), QString::fromLatin1(name)));
    return function;
}
