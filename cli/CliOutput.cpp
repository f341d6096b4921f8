/*
 * Writes a command's result to stdout as indented JSON or a text line, flushed at once after each
 * write.
 */
#include "cli/CliOutput.h"

#include <QJsonDocument>
#include <cstdio>

void CliOutput::printJson(const QJsonObject &document)
{
    std::fputs(QJsonDocument(document).toJson(QJsonDocument::Indented).constData(), stdout);
    std::fflush(stdout);
}

void CliOutput::printLine(const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stdout);
    std::fflush(stdout);
}
