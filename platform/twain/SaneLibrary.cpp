/*
 * Keeps one module object for the scanners and fetches their library by its entry's name.
 */
#include "platform/twain/SaneLibrary.h"

#include "platform/core/ProgramModule.h"

namespace twain {

SaneLibrary& ScannerLibrary()
{
    static ProgramModule module(QStringLiteral("pixvale_sane.so"), QStringLiteral("The scanner library"));
    return module.Entry<SaneLibrary>(PIXVALE_SANE_LIBRARY);
}

}  // namespace twain
