#pragma once
// The fixture files kept under tests/fixtures. A missing one raises
// std::runtime_error, which fails the test that met it.

#include <QByteArray>
#include <QString>

// The native path of a fixture file ("png/basn0g01.png").
QString FixtureFile(const QString& relative);
QByteArray ReadFixtureFile(const QString& relative);

// The settings file as the program writes it when it closes after a first run
// with no settings file: the one golden text of the settings tests.
QByteArray FirstRunSettings();
