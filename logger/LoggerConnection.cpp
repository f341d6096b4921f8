/*
 * Owns the link, transport, status-byte, header, capture, initializer and download parts, and
 * connects them through hooks and signals. Members are built in their declaration order, and most
 * take references to ones built before them. Hooks are installed in the constructor body, once
 * every member exists, because each lambda calls back into this object. readHeader wraps the
 * header read so that a valid read also refreshes the factory fields and reference values.
 */
#include "logger/LoggerConnection.h"

#include "link/LineReader.h"
#include "platform/EventLoop.h"
#include "platform/GmtDelta.h"
#include "platform/StartupSettings.h"

#include <cmath>

LoggerConnection::LoggerConnection(Port &port, EventLoop &loop, SettingsStore &settings,
                                   Dialogs &dialogs)
    : linkDialogs(dialogs, state)
    , status(loop)
    , transport(port, loop, linkDialogs, state, switches, trace, status)
    , link(port, loop, settings, linkDialogs, state, switches, trace, status)
    , statusByte(transport, state, linkDialogs, loop, status, switches)
    , buttons(statusByte, transport, port, state, linkDialogs, loop, switches)
    , headerReader(header, transport, state, loop, linkDialogs)
    , capture(transport.lineReader(), state, loop)
    , initializer(header, transport, statusByte, state, loop, linkDialogs, dialogs)
    , download({header, transport, statusByte, capture, headerReader, state, loop, dialogs})
    , m_loop(loop)
    , m_settings(settings)
{
    // Hook installation waits until here because every lambda captures this and calls other
    // members.
    wireLink();
    wireInitializer();
    headerReader.setHooks(headerHooks());
    capture.setHooks(captureHooks());
    statusByte.setHooks(statusByteHooks());
    download.setHooks(downloadHooks());
    buttons.setHooks(buttonHooks());
}

void LoggerConnection::wireLink()
{
    // The four hooks are positional: CTS, clear buffers, DTR on and stop the receive timer.
    transport.setLinkHooks({
        [this] { return link.fnCTS(); },
        [this] { link.subClearBuffers(); },
        [this] { link.subDTROn(); },
        [this] { link.stopReceiveTimer(); },
    });
    SerialLink::Steps steps;
    steps.readHexHeaderLine = [this](const QString &address) {
        return transport.lineReader().fnReadHexHdra(address);
    };
    steps.readStatusByte = [this] {
        statusByte.subSBRead();
        return statusByte.statusText();
    };
    steps.disableDump = [this] { statusByte.subDisableDump(); };
    steps.resetCommCommand = [this] { buttons.SubResetCommCommand(); };
    steps.captureEvents = [this] { capture.subReadPic(); };
    steps.readHeader = [this] { readHeader(); };
    link.setSteps(std::move(steps));
    // The baud switch sends its commands through the shared transport.
    link.baud().setSendCommand([this](QString c, QString a, QString s, QString d, qint16 n) {
        transport.sendCommand(c, a, s, d, n);
    });
    QObject::connect(&link, &SerialLink::loggerLost, &statusByte,
                     [this] { statusByte.subSBClearDisplay(); });
    QObject::connect(&capture, &EventCapture::scanNumbersChanged, &statusByte,
                     [this] { statusByte.followLiveBlock(); });
}

MaintenanceButtons::Hooks LoggerConnection::buttonHooks()
{
    MaintenanceButtons::Hooks hooks;
    hooks.confirmSN = [this] { headerReader.subConfirmSN(); };
    hooks.clearBuffers = [this] { link.subClearBuffers(); };
    return hooks;
}

void LoggerConnection::wireInitializer()
{
    LoggerInitializer::Hooks hooks;
    hooks.captureEvents = [this] { capture.subReadPic(); };
    hooks.readHeader = [this] { readHeader(); };
    hooks.selectionWritten = [this] { capture.setSelectionJustWritten(); };
    initializer.setHooks(std::move(hooks));
}

// The factory fields show the logger just read, until the factory page edits
// them. The limits and settle values are not read back from the header, so
// what the technician typed for them stays.
void LoggerConnection::readHeader()
{
    headerReader.subReadHeader();
    if (!header.headerValid)
        return;
    FactoryFields &factory = initializer.factory();
    // Copies the typed values before the header overwrites them.
    const FactoryFields typed = factory;
    factory = factoryFieldsFromHeader(header);
    factory.batteryLimit = typed.batteryLimit;
    factory.rawSupplyLimit = typed.rawSupplyLimit;
    factory.firstSettle = typed.firstSettle;
    factory.secondSettle = typed.secondSettle;
    // Reference values come from the live block as the capture last read it.
    takeReferences(factory, capture.values());
    if (factoryFieldsRead)
        factoryFieldsRead();
}

// The battery limit is the factory page's VBat limit, in volts; 0 when it
// holds no number.
double LoggerConnection::batteryLimitSetting() const
{
    bool ok = false;
    const double volts = initializer.factory().batteryLimit.trimmed().toDouble(&ok);
    // " 3.6 " gives 3.6; a text that is not a number, or an infinite value, gives 0.
    return ok && std::isfinite(volts) ? volts : 0.0;
}

HeaderReader::Hooks LoggerConnection::headerHooks()
{
    // endProgram and subLoggerPresent are left empty here.
    HeaderReader::Hooks hooks;
    hooks.autoBaudSwitch = [this] { link.baud().autoSwitchBaud(); };
    hooks.connectionCheck = [this] { link.subCheckCTS(); };
    hooks.subParseHdrtoCSV = [this] { download.subParseHdrtoCSV(); };
    hooks.batteryLimitSetting = [this] { return batteryLimitSetting(); };
    return hooks;
}

EventCapture::Hooks LoggerConnection::captureHooks()
{
    EventCapture::Hooks hooks;
    hooks.status = [this] { return EventCapture::StatusInputs{statusByte.statusValue(), statusByte.statusText()}; };
    return hooks;
}

// The scan numbers of the status byte come from the live block and the test
// the logger holds, as the event capture last read them.
StatusByteCommands::Hooks LoggerConnection::statusByteHooks()
{
    StatusByteCommands::Hooks hooks;
    // Evaluated on each call, so the pointers always come from the capture's latest read.
    hooks.scanPointers = [this] {
        const LiveBlockValues &live = capture.values();
        StatusByteCommands::ScanPointers p;
        p.currentPointer = live.active.pointer.value;
        p.eventPointer = live.eventPointer.value;
        p.wordsPerScan = capture.wordsPerScan();
        p.presetScans = live.preset.scans.value;
        p.testStart = header.startDate;
        p.scanPeriodSeconds = live.preset.period.value;
        return p;
    };
    hooks.captureEvents = [this] { capture.subReadPic(); };
    return hooks;
}

// The download decodes with the channel configuration and calibration the
// logger holds; the windows add the files and texts.
DataDownload::Hooks LoggerConnection::downloadHooks()
{
    DataDownload::Hooks hooks;
    hooks.installedMemory = [this] { return header.memoryInstalled; };
    // Worked out on each call from the settings and the current time, so a settings change applies
    // to the next download.
    hooks.timeZoneHours = [this] { return GmtDelta::hours(StartupSettings(m_settings), m_loop.now()); };
    hooks.utcOffsetAt = [this](const QDateTime &wallClock) { return GmtDelta::utcOffsetAt(StartupSettings(m_settings), wallClock); };
    return hooks;
}
