/*
 * Saves a channel by first letting handEntryAccepted decide whether to write, which may replace
 * the boxes with recomputed ones. An empty due date is then given a default, and ChannelBlock
 * turns the boxes into lines. write and factoryReset send those lines through ChannelBlockWriter
 * inside runOnLink, which passes the command to LoggerBusy with the link's sequences. On success,
 * both the edited header record and its channelInLogger copy are updated. The busy state is
 * cleared before any failure dialog appears.
 */
#include "calibration/CalChannelWrite.h"

#include "calibration/CalNumbers.h"
#include "calibration/ChannelBlock.h"
#include "calibration/ChannelBlockWriter.h"
#include "link/LoggerBusy.h"
#include "wire/WireFormats.h"
#include "logger/LoggerConnection.h"
#include "platform/Dialogs.h"

namespace {
const QString CrLf = QStringLiteral("\r\n");
// The progress value shown once the header has been read back after a write.
constexpr int ReadBackProgress = 25;
} // namespace

const QString CalChannelWrite::HandEntryTitle = QStringLiteral("ReCalculate Values?");

CalChannelWrite::CalChannelWrite(const Parts &parts) : m_p(parts)
{
}

bool CalChannelWrite::save(int channelIndex, CalBoxes &boxes, const CalComputation::State &state,
                           const QDate &today)
{
    m_p.progress(0);
    // Clears any earlier abort so it cannot stop this write.
    m_p.connection.state.commAbort = false;
    m_p.dialogs.setBusy(true);
    bool written = false;
    if (handEntryAccepted(boxes, state)) {
        if (boxes[CalFields::CalDue].isEmpty())
            boxes[CalFields::CalDue] = CalNumbers::defaultDueDate(today);
        // An empty result means some box cannot be composed. Nothing is sent, and only the
        // unwritable-values message is shown.
        if (const std::optional<QStringList> lines = ChannelBlock::fromBoxes(boxes).lines())
            written = write(channelIndex, *lines, boxes);
        else
            unanticipatedError();
    }
    m_p.dialogs.setBusy(false);
    return written;
}

// A slope left as computed with an offset that differs was typed by hand:
// ask whether to keep it. Both as computed: compute again, as the boxes may
// have changed since, and write what the window then shows.
bool CalChannelWrite::handEntryAccepted(CalBoxes &boxes, const CalComputation::State &state)
{
    const auto picture = CalNumbers::scientificPicture;
    // Compares in scientific picture form, so differences beyond the printed digits do not count.
    // A slope that differs from the computed one is written without asking.
    if (picture(CalNumbers::value(boxes[CalFields::LoggerSlope])) != picture(state.computedSlope))
        return true;
    if (picture(CalNumbers::value(boxes[CalFields::LoggerOffset])) == picture(state.computedOffset)) {
        boxes = m_p.recompute();
        return true;
    }
    const int answer = m_p.dialogs.Message_Box(
        QStringLiteral("The Slope or Offset appear to be manually entered.") + CrLf + CrLf
            + QStringLiteral("Click OK to keep the entered Slope & Offset, or") + CrLf + CrLf
            + QStringLiteral("Click Cancel to Exit then click the") + CrLf
            + QStringLiteral("Compute Cal Factors button to calculate new values."),
        Dialogs::OkCancel, HandEntryTitle);
    // Any answer other than Cancel keeps the entered values.
    return answer != Dialogs::Cancel;
}

bool CalChannelWrite::write(int channelIndex, const QStringList &lines, const CalBoxes &boxes)
{
    LoggerConnection &c = m_p.connection;
    std::optional<int> failed;
    // `failed` receives the number of the line the logger did not take; if it stays empty, every
    // line was written.
    const bool ran = runOnLink([&] {
        ChannelBlockWriter writer(c.transport, c.state);
        failed = writer.write(channelIndex, lines, [this](int line) {
            if (const std::optional<int> value = ChannelBlock::progressAfter(line))
                m_p.progress(*value);
        });
        if (failed)
            return;
        ChannelCalRecord &record = c.header.channel.at(channelIndex);
        // The "before" record is the logger's last known copy, not the edited record.
        const ChannelCalRecord before = c.header.channelInLogger.at(channelIndex);
        ChannelBlock::fromBoxes(boxes).applyTo(record);
        const ChannelCalRecord after = record;
        // The logger copy is updated before the header is read back, so the read starts from the
        // values just written.
        c.header.channelInLogger.at(channelIndex) = record;
        c.headerReader.subReadHeader();
        m_p.progress(ReadBackProgress);
        if (m_p.channelWritten)
            m_p.channelWritten(channelIndex, before, after);
    });
    // LoggerBusy did not run the command: this returns false without a dialog here.
    if (!ran)
        return false;
    if (failed) {
        m_p.dialogs.setBusy(false);
        ChannelBlockWriter::showFailedLine(m_p.dialogs, m_p.connection.state, *failed);
        return false;
    }
    return true;
}

void CalChannelWrite::factoryReset(int channelIndex)
{
    LoggerConnection &c = m_p.connection;
    const QStringList lines =
        ChannelBlock::factoryDefaults(channelIndex + 1, c.header.modelVersion.contains(QStringLiteral("MC")));
    m_p.dialogs.setBusy(true);
    std::optional<int> failed;
    const bool ran = runOnLink([&] {
        failed = ChannelBlockWriter(c.transport, c.state).write(channelIndex, lines);
        if (!failed) {
            ChannelBlock::applyFactoryValues(c.header.channel.at(channelIndex));
            c.header.channelInLogger.at(channelIndex) = c.header.channel.at(channelIndex);
        }
    });
    m_p.dialogs.setBusy(false);
    // A failed line is reported only when the command actually ran.
    if (ran && failed) {
        // The logger stopped answering: say where, rather than going on
        // through a time-out for every remaining line.
        m_p.dialogs.Message_Box(
            QStringLiteral("The logger did not take line &H") + fnHex4(*failed)
                + QStringLiteral(", so the reset stopped there.") + CrLf
                + QStringLiteral("Check the connection, then reset the channel again."),
            int(Dialogs::OkOnly) | Dialogs::Exclamation, QStringLiteral("Reset to Factory Default"));
    }
}

bool CalChannelWrite::runOnLink(const std::function<void()> &command)
{
    return LoggerBusy::runCommand(m_p.connection.link.sequences(), m_p.dialogs, command);
}

void CalChannelWrite::unanticipatedError()
{
    m_p.dialogs.setBusy(false);
    ChannelBlockWriter::showUnwritableValues(m_p.dialogs);
}
