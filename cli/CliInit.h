#pragma once

#include <QJsonObject>
#include <QString>

class CliDialogs;
class LoggerConnection;
class CliSession;
struct CliOptions;
struct TestSetup;
class QDateTime;

// `init`: the test the options describe, composed as the Setup tab composes
// it (the scans that fit the logger's memory, start now plus the start
// delay, stop when the memory is full), then every check and question of
// the Initialize command before the initialization writes it. Without --yes
// the confirmation keeps the logger as it is.
class CliInit
{
public:
    static int run(CliSession &session, const CliOptions &options, CliDialogs &dialogs);

private:
    static TestSetup compose(CliSession &session, const CliOptions &options, QDateTime *start);
    static int finish(const CliOptions &options, CliDialogs &dialogs, int code, QJsonObject result);
    static QJsonObject written(LoggerConnection &connection, const TestSetup &setup, const QDateTime &start);
    static QString writtenText(const QJsonObject &test);
};
