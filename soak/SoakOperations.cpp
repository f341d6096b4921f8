/*
 * Runs one soak operation on the rig's window and connection, injects a fault when one is asked
 * for, and judges the result. run clears the per-operation detail, problems and fault flags, then
 * hands off to the operation. Each operation returns Succeeded, Refused or Failed, and leaves a
 * short detail text and any broken promises for the caller to read. Downloads strike their fault
 * from the progress signal at a random address and are judged afterwards by DownloadCheck;
 * initialize compares the header the logger then holds with what the Setup tab showed. A write
 * that did not finish counts as failed or refused according to whether any memory-writing command
 * crossed the wire.
 */
#include "soak/SoakOperations.h"

#include "calibration/CalChannelWrite.h"
#include "calibration/CalFields.h"
#include "logger/HeaderFileCommands.h"
#include "logger/RealTimeLine.h"
#include "logger/download/DownloadChecks.h"
#include "soak/DiskLimit.h"
#include "soak/SoakRandom.h"
#include "soak/SoakRig.h"
#include "console/MainTab.h"
#include "console/SetupState.h"
#include "ui_FrmStartup.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <optional>

SoakOperations::SoakOperations(SoakRig &rig, SoakRandom &random) : m_rig(rig), m_random(random)
{
}

SoakOperations::Outcome SoakOperations::run(OperationKind kind, FaultKind fault)
{
    m_detail.clear();
    m_problems.clear();
    m_folderRemoved = false;
    // m_struck limits each download to one strike.
    m_struck = false;
    switch (kind) {
    case OperationKind::Connect: return connect();
    case OperationKind::Download: return download(fault);
    case OperationKind::Initialize: return initialize();
    case OperationKind::Calibrate: return calibrate();
    case OperationKind::RealTime: return realTime();
    case OperationKind::HeaderSave: return headerSave(fault);
    case OperationKind::HeaderLoad: return headerLoad();
    }
    // Reached only for a kind the switch does not name.
    return Outcome::Failed;
}

// Nothing written to the logger's memories: refused; written but not done:
// failed.
SoakOperations::Outcome SoakOperations::writeOutcome(bool done) const
{
    if (done)
        return Outcome::Succeeded;
    // Refused when none of these command letters crossed the wire, Failed when any did.
    return m_rig.wire.sentAnyOf("bdfq") ? Outcome::Failed : Outcome::Refused;
}

SoakOperations::Outcome SoakOperations::connect()
{
    // replug reports whether the header was read again.
    const bool read = m_rig.replug();
    m_detail = read ? QStringLiteral("header read") : QStringLiteral("no header");
    return read ? Outcome::Succeeded : Outcome::Failed;
}

void SoakOperations::strikeDuringDownload(FaultKind fault, qint64 address)
{
    // Strikes once, at the first progress report at or past the random address.
    if (m_struck || address < m_strikeAt)
        return;
    m_struck = true;
    // The disk is checked before the fault changes anything, while every line read so far should
    // already be written.
    checkLinesOnDisk(address);
    if (fault == FaultKind::OperatorCancel) {
        m_rig.connection.state.cancelDownload = true;
    } else if (fault == FaultKind::FolderRemoved) {
        // m_folderRemoved is set only when the removal worked, which lets the checks expect
        // missing files.
        m_folderRemoved = QDir(m_rig.folder()).removeRecursively();
    } else if (fault == FaultKind::DiskFull) {
        // The limit is the smallest working file's size plus 0 to 100 bytes. With files of 5000
        // and 1200 bytes and a draw of 37, the smaller file may grow 37 more bytes and the larger
        // none. With no working file yet, the limit is the draw alone.
        qint64 smallest = -1;
        for (const QFileInfo &file : QDir(m_rig.folder()).entryInfoList({QStringLiteral("*_Aborted.*")}, QDir::Files))
            smallest = smallest < 0 ? file.size() : qMin(smallest, file.size());
        DiskLimit::fillAt(qMax<qint64>(0, smallest) + m_random.between(0, 100));
    }
}

void SoakOperations::checkLinesOnDisk(qint64 address)
{
    // The working RAW name, since a download in progress has not yet taken its final name.
    const QString raw = m_rig.connection.download.baseName() + DownloadFiles::AbortedSuffix + QStringLiteral(".RAW");
    if (!QFileInfo::exists(raw))
        return;
    static const QRegularExpression dataLine(QStringLiteral("^e[0-9A-F]{6}#"));
    const qsizetype held = DownloadCheck::lines(raw).filter(dataLine).size();
    // Reaching address 320 means 20 data lines must already be on disk.
    if (held != address / 16)
        m_problems << QStringLiteral("a program killed before reading address %1 would have kept %2 of the %3 "
                                     "data lines it had read")
                          .arg(address)
                          .arg(held)
                          .arg(address / 16);
}

SoakOperations::Outcome SoakOperations::download(FaultKind fault)
{
    LoggerConnection &c = m_rig.connection;
    RandomDialogs &dialogs = m_rig.dialogs;
    DownloadCheck::Facts facts;
    // The strike address lies between 0 and the logger's active pointer, so it may fall anywhere
    // in the data.
    m_strikeAt = m_random.between(0, qint64(c.capture.values().active.pointer.value));
    // Connections made with context as receiver end when it goes out of scope, so they never reach
    // a later download.
    QObject context;
    // Logging has been stopped by then: the memory read is the memory kept.
    QObject::connect(&c.download, &DataDownload::progressRange, &context, [&](qint64) {
        facts.image = m_rig.logger.image();
        facts.data = facts.image.data;
        facts.statusLine = c.download.statusLine();
        ScanRows::Setup &rows = facts.rows;
        // The rows' setup comes from the capture and the header as they stand when reading begins;
        // decoded fills in the slope row from the CSV.
        rows.columns = DownloadColumns::fromChannelConfig(c.capture.values().channelConfig);
        // The header's channel count is kept between 0 and the number of channel blocks.
        rows.activeChannels = std::clamp<int>(c.header.activeChannelCount, 0, LoggerHeader::ChannelBlocks);
        rows.waitSeconds = c.capture.values().preset.waits.value;
        rows.firstIndex = ScanRows::firstIndexFor(rows.waitSeconds);
        rows.startDate = c.header.startDate;
        rows.periodSeconds = c.header.scanPeriod;
        rows.eventScanNumber = c.capture.eventScanNumber();
        rows.firstEventScan = c.statusByte.scanNumber();
    });
    QObject::connect(&c.download, &DataDownload::endAddressShown, &context,
                     [&](const QString &decimal, const QString &) { facts.endAddress = decimal.toLongLong(); });
    QObject::connect(&c.download, &DataDownload::progressChanged, &context,
                     [&](qint64 address, qint64) { strikeDuringDownload(fault, address); });
    bool started = false;
    m_rig.runCommand([&] {
        // Any declined check leaves started false, and the operation is then refused.
        if (!c.confirmedLogger() || !DownloadChecks::acceptHeaderVersion(dialogs, c.header)
            || !DownloadChecks::acceptPreviousDownload(dialogs, c.header) || !DownloadChecks::acknowledgeDownload(dialogs))
            return;
        started = true;
        // Clearing the flag before and after stops a cancel struck in this download from reaching
        // the next one.
        c.state.cancelDownload = false;
        c.download.subReadData();
        c.state.cancelDownload = false;
    });
    if (!started) {
        m_detail = QStringLiteral("not asked for");
        return Outcome::Refused;
    }
    // Facts gathered after the download: its ending, its file base, the fault's effect, and the
    // sound lines that crossed the wire.
    facts.ending = c.download.ending();
    facts.base = c.download.baseName();
    facts.folderRemoved = m_folderRemoved;
    facts.sent = m_rig.wire.soundDataLines();
    for (const auto &[title, answer] : dialogs.answers()) {
        // Sync error answers are taken in the order the boxes were shown.
        if (title == u"SubReadData Channel Sync Error")
            facts.syncRetries.push_back(answer == Dialogs::Retry);
    }
    checkDownload(facts);
    // A RAW that says it took lines from an earlier file marks the download as resumed.
    if (facts.ending != DataDownload::Ending::NotStarted && !facts.base.isEmpty())
        m_resumed = DownloadCheck::resumedLines(DownloadCheck::lines(DownloadCheck::filePath(facts, QStringLiteral(".RAW")))) > 0;
    // Indexed by the ending's number, so this list must follow the order of DataDownload::Ending.
    static const char *const endings[] = {"not started", "complete", "cancelled", "aborted", "sync cancelled", "write failed"};
    m_detail = QString::fromLatin1(endings[int(facts.ending)]) + (m_resumed ? QStringLiteral(", resumed") : QString());
    if (facts.ending == DataDownload::Ending::Complete)
        return Outcome::Succeeded;
    // A download that never started is refused; every other ending but Complete is a failure.
    return facts.ending == DataDownload::Ending::NotStarted ? Outcome::Refused : Outcome::Failed;
}

void SoakOperations::checkDownload(const DownloadCheck::Facts &facts)
{
    m_problems += DownloadCheck::problems(facts);
}

// The operator composes a test on the Setup tab, over whatever was edited
// there before, and presses Initialize Logger: the logger must then hold
// the test the tab showed, in every line that carries it.
SoakOperations::Outcome SoakOperations::initialize()
{
    LoggerConnection &c = m_rig.connection;
    FrmStartup &window = *m_rig.window;
    Ui::FrmStartup &ui = window.ui();
    m_rig.waitIdle();
    ui.SSTab1->setCurrentIndex(MainTab::Setup);
    QLabel *const labels[] = {ui.lblActCh1, ui.lblActCh2, ui.lblActCh3, ui.lblActCh4,
                              ui.lblActCh5, ui.lblActCh6, ui.lblActCh7, ui.lblActCh8};
    const int channels = int(m_random.between(1, 4));
    for (int channel = 1; channel <= 8; ++channel) {
        const bool selected = window.setup().channelSelect[channel] == SetupState::Selected;
        // Only channels whose state differs are clicked, leaving channels 1 to n selected and the
        // rest unselected, whatever the tab held.
        if (selected != (channel <= channels))
            QTest::mouseClick(labels[channel - 1], Qt::LeftButton);
    }
    ui.OptMonitorOff->click();
    ui.TxtScanPeriod->setText(QString::number(m_random.between(10, 3600)));
    ui.OptSecs->click();
    // The tab's test is taken before the click, as the test the operator meant.
    const QString shown = shownChannelConfig();
    bool initialized = false;
    QObject context;
    QObject::connect(&c.initializer, &LoggerInitializer::headerProgressSet, &context,
                     [&initialized](int value) { initialized = initialized || value == 1; });
    // An earlier abort is cleared so it does not carry over.
    c.state.commAbort = false;
    ui.CmdInitialize->click();
    m_rig.waitIdle();
    ui.SSTab1->setCurrentIndex(MainTab::DataLogger);
    m_detail = initialized ? QStringLiteral("initialized") : QStringLiteral("not initialized");
    if (initialized) {
        const QByteArray header = m_rig.logger.image().header;
        // Bytes 0x40 to 0x4F of the header, written as 32 upper-case hex digits, the same form
        // shownChannelConfig gives.
        const QString held = QString::fromLatin1(header.mid(0x0040, 16).toHex().toUpper());
        if (held != shown)
            m_problems << QStringLiteral("the logger holds channels %1, the Setup tab showed %2").arg(held, shown);
        if (quint8(header.at(0x0010 + 12)) != quint8(window.setup().highestChannel))
            m_problems << QStringLiteral("the logger counts %1 channels a scan, the Setup tab showed %2")
                              .arg(quint8(header.at(0x0010 + 12)))
                              .arg(window.setup().highestChannel);
    }
    return writeOutcome(initialized);
}

// Line 0040 as the Setup tab's selection gives it: bit 6 of a selected
// channel's byte, the monitor channel and bit 7 in channel 1's.
QString SoakOperations::shownChannelConfig() const
{
    const SetupState &setup = m_rig.window->setup();
    QString digits;
    for (int channel = 1; channel <= 8; ++channel) {
        // Channels 1 and 2 selected with the monitor off give 4040 followed by 28 zeros; monitor 3
        // with channel 1 selected makes channel 1's byte C3.
        int byte = setup.channelSelect[channel] == SetupState::Selected ? 0x40 : 0;
        if (channel == 1 && setup.monitorChannel > 0)
            byte += setup.monitorChannel + 0x80;
        digits += QStringLiteral("%1").arg(byte, 2, 16, QChar(u'0')).toUpper();
    }
    // The line's other eight bytes are zero, giving 32 digits in all.
    return digits + QString(16, u'0');
}

SoakOperations::Outcome SoakOperations::calibrate()
{
    LoggerConnection &c = m_rig.connection;
    const int channel = int(m_random.between(0, 7));
    const ChannelCalRecord &record = c.header.channel.at(std::size_t(channel));
    CalBoxes boxes;
    // Every box before the calibration type starts from the channel's record, so only the channel
    // number, slope and offset are set here.
    for (int field = 1; field < CalFields::CalType; ++field)
        boxes[field] = CalFields::recordText(record, field);
    boxes[CalFields::ChannelNumber] = QString::number(channel + 1);
    static const char *const slopes[] = {"0.0625", "1", "-2.5E-3", "12345.6"};
    static const char *const offsets[] = {"-25", "0", "3.75", "1E+3"};
    boxes[CalFields::LoggerSlope] = QString::fromLatin1(m_random.pick(slopes));
    boxes[CalFields::LoggerOffset] = QString::fromLatin1(m_random.pick(offsets));
    CalComputation::State state;
    // Half the time a computed result is present: its slope matches the box, and its offset
    // matches half of those times and is 99 otherwise.
    if (m_random.chance(0.5)) {
        state.computedSlope = boxes[CalFields::LoggerSlope].toFloat();
        state.computedOffset = m_random.chance(0.5) ? boxes[CalFields::LoggerOffset].toFloat() : 99.0f;
    }
    m_rig.waitIdle();
    CalChannelWrite write({c, m_rig.dialogs, [](int) {}, [&boxes] { return boxes; }, {}});
    // The date saved is the rig loop's current date.
    const bool saved = write.save(channel, boxes, state, m_rig.loop.now().date());
    m_detail = QStringLiteral("channel %1 %2").arg(channel + 1).arg(saved ? "written" : "not written");
    return writeOutcome(saved);
}

SoakOperations::Outcome SoakOperations::realTime()
{
    LoggerConnection &c = m_rig.connection;
    // A logger that is logging is not asked for readings.
    if (c.statusByte.loggingActive()) {
        m_detail = QStringLiteral("logging");
        return Outcome::Refused;
    }
    std::optional<QString> reply;
    bool waiting = false;
    QObject context;
    // A line counts as a reply only while waiting, and only if it starts with r and reads as a
    // reading line.
    QObject::connect(&c.link, &SerialLink::lineReceived, &context, [&](const QString &line) {
        if (waiting && line.startsWith(u'r') && RealTimeLine::isReadingLine(line, 1))
            reply = line;
    });
    int readings = 0;
    for (int n = 0; n < 3; ++n) {
        reply.reset();
        c.state.commAbort = false;
        m_rig.runCommand([&] {
            waiting = true;
            c.transport.sendCommand(QStringLiteral("r"));
        });
        // Each request waits up to 20 steps of 0.1 s, 2 s of loop time in all.
        for (int step = 0; step < 20 && !reply; ++step)
            m_rig.loop.advanceSeconds(0.1);
        waiting = false;
        readings += reply ? 1 : 0;
        // A second of loop time passes between requests.
        m_rig.loop.advanceSeconds(1);
    }
    m_detail = QStringLiteral("%1 of 3 readings").arg(readings);
    return readings == 3 ? Outcome::Succeeded : Outcome::Failed;
}

bool SoakOperations::saveHeader(bool *done)
{
    LoggerConnection &c = m_rig.connection;
    const QString folder = m_rig.folder();
    // The folder is fixed when the commands are made, and the time comes from the rig loop.
    HeaderFileCommands commands({c, m_rig.dialogs, [folder] { return folder; }, [this] { return m_rig.loop.now(); }});
    // Returns what runCommand returns; whether the save itself worked goes out through done.
    return m_rig.runCommand([&] { *done = commands.saveHeaderFile(); });
}

SoakOperations::Outcome SoakOperations::headerSave(FaultKind fault)
{
    // A limit of 0 to 4000 bytes may let part of the header file be written before a write is
    // refused.
    if (fault == FaultKind::DiskFull)
        DiskLimit::fillAt(m_random.between(0, 4000));
    if (fault == FaultKind::FolderRemoved)
        m_folderRemoved = QDir(m_rig.folder()).removeRecursively();
    bool done = false;
    saveHeader(&done);
    // The limit is lifted whether or not the save worked, so later operations write freely.
    DiskLimit::lift();
    m_detail = done ? QStringLiteral("saved") : QStringLiteral("not saved");
    if (done)
        return Outcome::Succeeded;
    // A cancelled file dialog counts as refused; any other unsaved header counts as failed.
    return m_rig.dialogs.fileDialogCancelled() ? Outcome::Refused : Outcome::Failed;
}

bool SoakOperations::saveHeaderFileForLoad()
{
    bool done = false;
    const QString path = QDir(m_rig.folder()).filePath(QStringLiteral("for-load.hdr"));
    // The open dialog will return this path when the header is loaded.
    m_rig.dialogs.setOpenFile(path);
    const QString before = m_rig.folder();
    saveHeader(&done);
    // The save dialog named it; give it the name the load opens.
    for (const QFileInfo &file : QDir(before).entryInfoList({QStringLiteral("soak-*")}, QDir::Files, QDir::Time))
        return done && QFile::rename(file.filePath(), path);
    // With no soak-* file in the folder there is nothing to load.
    return false;
}

SoakOperations::Outcome SoakOperations::headerLoad()
{
    LoggerConnection &c = m_rig.connection;
    const QString folder = m_rig.folder();
    HeaderFileCommands commands({c, m_rig.dialogs, [folder] { return folder; }, [this] { return m_rig.loop.now(); }});
    bool done = false;
    // The load's open dialog returns the file set with setOpenFile.
    m_rig.runCommand([&] { done = commands.loadHeaderFile(); });
    m_detail = done ? QStringLiteral("loaded") : QStringLiteral("not loaded");
    // An unfinished load counts as failed only if it sent a memory-writing command.
    return writeOutcome(done);
}
