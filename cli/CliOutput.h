#pragma once

#include <QJsonObject>
#include <QString>

// What a command prints on stdout when it ends: one JSON document with
// --json, else lines for a person.
class CliOutput
{
public:
    static void printJson(const QJsonObject &document);
    static void printLine(const QString &text);
};
