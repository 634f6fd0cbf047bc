/*
 * Resolves names against the folder compiled in as PIXVALE_FIXTURES and reads them through
 * ReadFile, which throws on failure.
 */
#include "tests/support/Fixtures.h"

#include "tests/support/Files.h"

QString FixtureFile(const QString& relative) { return QStringLiteral(PIXVALE_FIXTURES "/") + relative; }

QByteArray ReadFixtureFile(const QString& relative) { return ReadFile(FixtureFile(relative)); }

QByteArray FirstRunSettings() { return ReadFixtureFile(QStringLiteral("settings/first-run-closed.ini")); }
