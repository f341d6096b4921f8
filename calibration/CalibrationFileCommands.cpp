/*
 * Runs the Save and Load commands for calibration files. askSaveName and askOpenName pick a TXT
 * file in the data folder and confirm it with an OK/Cancel question; read and write go through
 * WholeFile and report failures in a message box. The single-channel commands move the calibration
 * window's boxes to and from a file; the all-channel commands need the logger confirmation,
 * loading also the password, and work on the connection's header, which a load changes in the
 * program only until Save to logger writes it. Both savers fill empty due dates with the default
 * date before writing.
 */
#include "calibration/CalibrationFileCommands.h"

#include "calibration/CalNumbers.h"
#include "calibration/CalibrationFile.h"
#include "logger/LoggerConnection.h"
#include "logger/QuotedRecords.h"
#include "logger/WholeFile.h"
#include "platform/Dialogs.h"

#include <QFileInfo>
#include <QLocale>

const QString CalibrationFileCommands::Filter = QStringLiteral("TXT Files (*.txt)");
const QString CalibrationFileCommands::WrongTypeTitle = QStringLiteral("Wrong Type of Data File");

namespace {

// Calibration files are small; anything far larger is not one.
constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

// The stamp follows the system locale's long date and time formats.
CalibrationFile::Stamp stamp(const QDateTime &now)
{
    const QLocale locale = QLocale::system();
    return {locale.toString(now.date(), QLocale::LongFormat), locale.toString(now.time(), QLocale::LongFormat)};
}

int question()
{
    // DefaultButton2 makes Cancel the default, so a hasty Enter neither saves nor loads.
    return int(Dialogs::OkCancel) | Dialogs::Question | Dialogs::DefaultButton2;
}

} // namespace

CalibrationFileCommands::CalibrationFileCommands(const Parts &parts) : m_p(parts)
{
}

QString CalibrationFileCommands::askSaveName()
{
    const QString path =
        m_p.dialogs.getSaveFileName(QStringLiteral("Save Settings File"), m_p.dataFolder(), Filter);
    // An empty path means a cancelled dialog for every caller.
    if (path.isEmpty())
        return {};
    // Only Cancel stops; any other answer goes on.
    if (m_p.dialogs.Message_Box(QStringLiteral("Save as ") + path + u'?', question(),
                                QStringLiteral("Save Settings to File"))
        == Dialogs::Cancel)
        return {};
    return path;
}

QString CalibrationFileCommands::askOpenName()
{
    const QString path =
        m_p.dialogs.getOpenFileName(QStringLiteral("Open Settings File"), m_p.dataFolder(), Filter);
    if (path.isEmpty())
        return {};
    if (m_p.dialogs.Message_Box(QStringLiteral("Load from ") + path + u'?', question(), QStringLiteral("Load File"))
        == Dialogs::Cancel)
        return {};
    return path;
}

bool CalibrationFileCommands::write(const QString &path, const QByteArray &text)
{
    QString error;
    if (WholeFile::write(path, text, &error))
        return true;
    m_p.dialogs.Message_Box(error, Dialogs::OkOnly, QStringLiteral("Save Settings to File"));
    return false;
}

std::optional<QByteArray> CalibrationFileCommands::read(const QString &path)
{
    QString error;
    // A file beyond MaxFileBytes fails with WholeFile's error text.
    const std::optional<QByteArray> bytes = WholeFile::read(path, MaxFileBytes, &error);
    if (!bytes) {
        m_p.dialogs.Message_Box(error, Dialogs::OkOnly, QStringLiteral("Load File"));
        return std::nullopt;
    }
    // Texts of a calibration file go to the logger's header and come back
    // in every download: a control character there would break their lines.
    // A file of another kind is left to the type check.
    const QStringList lines = QuotedRecords::lines(*bytes, CalibrationFile::MaxLines);
    // The first item of the first line names the file's type.
    const QString type = QuotedRecords::items(lines.first()).first();
    const int line = QuotedRecords::controlCharacterLine(lines);
    // controlCharacterLine gives a line number from 1, or 0 when none; only the two calibration
    // types are refused here, and other files go on to the caller's type check.
    if (line > 0 && (type == CalibrationFile::SingleChannelType || type == CalibrationFile::AllChannelType)) {
        m_p.dialogs.Message_Box(QStringLiteral("Line %1 of %2 holds a control character, which a logger's "
                                               "calibration must not carry.\r\nNothing was loaded.")
                                    .arg(line)
                                    .arg(path),
                                int(Dialogs::OkOnly) | Dialogs::Critical, QStringLiteral("Load File"));
        return std::nullopt;
    }
    return bytes;
}

void CalibrationFileCommands::wrongType(const QString &path, const QString &type)
{
    m_p.dialogs.Message_Box(path + QStringLiteral(" is not a ") + type + QStringLiteral(" file."),
                            int(Dialogs::OkOnly) | Dialogs::Critical, WrongTypeTitle);
}

bool CalibrationFileCommands::saveSingleChannel(CalBoxes &boxes)
{
    const QString path = askSaveName();
    if (path.isEmpty())
        return false;
    // The default due date is written into the caller's boxes too, so the window shows what was
    // saved.
    if (boxes[CalFields::CalDue].isEmpty())
        boxes[CalFields::CalDue] = CalNumbers::defaultDueDate(today());
    return write(path, CalibrationFile::singleChannelText(boxes, stamp(m_p.now())));
}

bool CalibrationFileCommands::loadSingleChannel(CalBoxes &boxes)
{
    const QString path = askOpenName();
    if (path.isEmpty())
        return false;
    const std::optional<QByteArray> bytes = read(path);
    if (!bytes)
        return false;
    const std::optional<CalibrationFile::SingleChannel> file = CalibrationFile::readSingleChannel(*bytes);
    if (!file) {
        wrongType(path, CalibrationFile::SingleChannelType);
        return false;
    }
    // Only the boxes the file holds are overwritten; the rest keep their values, and twoPoint
    // changes only when the file states it.
    for (const auto &[number, text] : file->boxes)
        boxes[number] = text;
    if (file->twoPoint)
        boxes.twoPoint = *file->twoPoint;
    return true;
}

bool CalibrationFileCommands::saveAllChannels(const QString &notes)
{
    LoggerConnection &c = m_p.connection;
    if (!c.confirmedLogger())
        return false;
    const QString path = askSaveName();
    if (path.isEmpty())
        return false;
    for (int index = 0; index < c.header.channelBlocks(); ++index) {
        // The default goes into the header's records themselves, so it stays even when writing the
        // file fails.
        QString &due = c.header.channel.at(index).calDue;
        if (due.isEmpty())
            due = CalNumbers::defaultDueDate(today());
    }
    // The file text carries its own absolute path.
    return write(path, CalibrationFile::allChannelText(c.header, QFileInfo(path).absoluteFilePath(),
                                                       c.header.modelVersion, notes, stamp(m_p.now())));
}

bool CalibrationFileCommands::loadAllChannels()
{
    LoggerConnection &c = m_p.connection;
    // Loading all channels needs the password; saving them does not.
    if (!c.confirmedLogger() || !m_p.passwordOK())
        return false;
    const QString path = askOpenName();
    if (path.isEmpty())
        return false;
    const std::optional<QByteArray> bytes = read(path);
    if (!bytes)
        return false;
    // The file is read straight into the header; the logger is untouched until Save to logger.
    if (!CalibrationFile::readAllChannels(*bytes, c.header)) {
        wrongType(path, CalibrationFile::AllChannelType);
        return false;
    }
    m_p.dialogs.Message_Box(
        QStringLiteral("The new Signal Conditioning Calibration Data has been uploaded to the program.\r\n"
                       "If you would like to keep these setting click the 'Save to logger' button."),
        int(Dialogs::OkOnly) | Dialogs::Exclamation, QStringLiteral("Data Upload Complete"));
    return true;
}
