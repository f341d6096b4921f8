/*
 * Connects the factory page to the logger connection. The constructor makes the page's
 * `FactoryPageCommands`, then wires six groups: logger events, manual reads, manual writes, logger
 * commands, factory writes and memory tests. Most buttons go through `onButton`, so each click
 * runs under `LoggerBusy::runCommand` and meets a busy logger through that runner. Read Data,
 * Cancel and the short-test button are connected directly because they must work while another
 * command runs, or handle the busy case themselves. Factory writes first copy the page into the
 * initializer's factory fields with `takeFields`, and `showFields` copies them back when the
 * logger reports them.
 */
#include "console/FactoryPageWiring.h"

#include "console/FactoryPage.h"
#include "console/MemoryTestButtons.h"
#include "logger/HeaderMemoryTest.h"
#include "logger/MemoryTestParts.h"
#include "logger/MemoryTopProbe.h"
#include "link/LoggerBusy.h"
#include "link/ManualLine.h"
#include "logger/FactoryPageCommands.h"
#include "logger/HeaderFileCommands.h"
#include "logger/LoggerConnection.h"
#include "logger/LoggingStop.h"
#include "ui_FactoryPage.h"

FactoryPageWiring::FactoryPageWiring(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_p(parts)
    , m_commands(std::make_unique<FactoryPageCommands>(parts.connection.transport,
                                                       parts.connection.state, parts.loop,
                                                       parts.dialogs))
{
    wireLoggerEvents();
    wireManualReads();
    wireManualWrites();
    wireLoggerCommands();
    wireFactoryWrites();
    wireMemoryTests();
}

FactoryPageWiring::~FactoryPageWiring() = default;

void FactoryPageWiring::wireLoggerEvents()
{
    LoggerConnection &c = m_p.connection;
    FactoryPage &page = m_p.page;
    Ui::FactoryPage &ui = page.ui();
    // The connection calls this after it has read the factory fields, so the page shows them
    // together with the current header.
    c.factoryFieldsRead = [this] { showFields(); };
    connect(&c.link, &SerialLink::newConnectionStarting, &page, &FactoryPage::clearModelList);
    connect(&c.link, &SerialLink::loggerLost, &page, &FactoryPage::subClearFactoryDisplay);
    connect(&c.link, &SerialLink::firstLinesRead, &page,
            [&page, &ui](const QStringList &lines, const QString &status) {
                page.showConnection(lines, status);
                // A new connection resets both manual read addresses to zero.
                ui.txtReadData->setText(QStringLiteral("000000"));
                ui.txtReadAddr->setText(QStringLiteral("0000"));
            });
    connect(&c.capture, &EventCapture::picInfoRead, &page,
            [&c, &page] { page.showLiveBlock(c.capture.values()); });
    connect(&c.capture, &EventCapture::scanNumbersChanged, &page,
            [&ui](const QString &eventScan, const QString &currentScan) {
                ui.lblEventScanNumb->setText(eventScan);
                ui.lblCurrentpScanNumb->setText(currentScan);
                // The "PI" label shows the event scan number, unless that is "0"; then it shows
                // the current scan number.
                ui.lblPI->setText(eventScan != QStringLiteral("0") ? eventScan : currentScan);
            });
    connect(&c.headerReader, &HeaderReader::headerNotesShown, ui.txtHeaderNotes,
            &QPlainTextEdit::setPlainText);
    connect(&c.initializer, &LoggerInitializer::initTimeShown, ui.txtLastReadTime, &QLineEdit::setText);
    connect(&c.initializer, &LoggerInitializer::lastReadCleared, &page, [&ui] {
        for (QLabel *label : {ui.lblLastReadTime, ui.lblLastReadInterval, ui.lblLastReadTime2})
            label->clear();
    });
    // The battery limit of the header read is the VBat limit as typed.
    connect(ui.txtVbatLimit, &QLineEdit::textChanged, this,
            [&c](const QString &text) { c.initializer.factory().batteryLimit = text; });
}

void FactoryPageWiring::wireManualReads()
{
    Ui::FactoryPage &ui = m_p.page.ui();
    // Six fixed header read buttons, at addresses 0x00 to 0x50 in steps of 0x10.
    const std::pair<QAbstractButton *, int> fixed[] = {
        {ui.cmdRead0000, 0x00}, {ui.cmdRead0010, 0x10}, {ui.cmdRead0020, 0x20},
        {ui.cmdRead0030, 0x30}, {ui.cmdRead0040, 0x40}, {ui.cmdRead0050, 0x50},
    };
    // The init-capture copies `address` because a C++17 lambda cannot capture a structured
    // binding.
    for (const auto &[button, address] : fixed)
        onButton(button, [this, address = address] { m_commands->readHexHeader(address); });
    onButton(ui.cmdRead0200, [this, &ui] {
        m_commands->readHeaderText(ui.txtReadAddr->text(), ui.cmdRead0200->text());
    });
    // Header addresses have 4 hex digits and data addresses have 6, so "Next" keeps each field's
    // width.
    onButton(ui.CmdReadNext, [this, &ui] { readNext(ui.txtReadAddr, 4, false); });
    onButton(ui.cmdReadDataL0000, [this, &ui] {
        m_commands->readData(ui.txtReadData->text(), ui.cmdReadDataL0000->text());
    });
    onButton(ui.cmdReadNextData, [this, &ui] { readNext(ui.txtReadData, 6, true); });
}

// "Next": the field moves 16 bytes on, then that line is read. A field that
// is not hexadecimal stays as it is and the read names it.
void FactoryPageWiring::readNext(QLineEdit *field, int digits, bool data)
{
    // `nextAddress` gives no value when the text is not hex, so the field keeps what was typed.
    if (const std::optional<QString> next = ManualLine::nextAddress(field->text(), digits))
        field->setText(*next);
    // The read runs whether or not the address moved on, so an unreadable address reaches the
    // command, which names it.
    if (data)
        m_commands->readData(field->text(), QStringLiteral("Next"));
    else
        m_commands->readHeaderText(field->text(), QStringLiteral("Next"));
}

void FactoryPageWiring::wireManualWrites()
{
    Ui::FactoryPage &ui = m_p.page.ui();
    onButton(ui.cmdwritedata, [this, &ui] {
        m_commands->writeData(ui.txtMem->text(), ui.TxtTexttoSend->text(), ui.cmdwritedata->text());
    });
    onButton(ui.CmdWrtAscii, [this, &ui] {
        m_commands->writeHeaderText(ui.txtMem->text(), ui.TxtTexttoSend->text(), ui.CmdWrtAscii->text());
    });
    onButton(ui.cmdWrtBin, [this, &ui] {
        m_commands->writeHeaderHex(ui.txtMem->text(), ui.TxtTexttoSend->text(), ui.cmdWrtBin->text());
    });
    // Zeros over recorded scans: never into a running test, never unasked.
    onButton(ui.cmdClearData, [this] {
        // `&&` sets the order: logging must be stopped first, then the operator confirms, and only
        // then are the zeros written. A refusal at either step stops the clear.
        if (LoggingStop::stopped(m_p.connection, m_p.dialogs, QStringLiteral("Clearing the data memory"))
            && m_commands->clearDataConfirmed())
            m_commands->clearData();
    });
    onButton(ui.cmdWriteHeaderNotes, [this, &ui] {
        m_commands->writeHeaderNotes(ui.txtHeaderNotes->toPlainText());
    });
}

void FactoryPageWiring::wireLoggerCommands()
{
    LoggerConnection &c = m_p.connection;
    Ui::FactoryPage &ui = m_p.page.ui();
    // The download runs its own checks and busy handling.
    connect(ui.cmdReadData, &QAbstractButton::clicked, this, [this] {
        // An empty download function leaves the button doing nothing.
        if (m_p.download)
            m_p.download();
    });
    onButton(ui.cmdReadPic, [&c] { c.capture.subReadPic(); });
    onButton(ui.cmdReadHeader, [&c] { c.readHeader(); });
    onButton(ui.cmdConfirmSN, [&c] { c.headerReader.subConfirmSN(); });
    onButton(ui.cmdReadRT, [&c] { c.transport.sendCommand(QStringLiteral("r")); });
    onButton(ui.cmdReadR, [&c] { c.transport.sendCommand(QStringLiteral("R")); });
    onButton(ui.cmdSaveHeaderFile, [this] { m_p.headerFiles.saveHeaderFile(); });
    onButton(ui.cmdReadHeaderFile, [this] { m_p.headerFiles.loadHeaderFile(); });
}

void FactoryPageWiring::wireFactoryWrites()
{
    LoggerConnection &c = m_p.connection;
    Ui::FactoryPage &ui = m_p.page.ui();
    // The page's fields are taken first, so the initializer writes what the page shows at the
    // press.
    onButton(ui.cmdFirstInit, [this, &c] {
        takeFields();
        c.initializer.subFirstInit();
    });
    onButton(ui.cmdSaveFactoryHeader, [this, &c] {
        takeFields();
        c.initializer.subFactoryHeaderInit();
    });
    onButton(ui.cmdWriteTripLevels, [this, &c] {
        takeFields();
        c.initializer.cmdWriteTripLevels();
    });
}

// The factory page runs the tests at once; the Help tab's buttons warn first.
// Both follow the same data memory test, so either page can shorten it.
void FactoryPageWiring::wireMemoryTests()
{
    Ui::FactoryPage &ui = m_p.page.ui();
    MemoryTestDisplay &display = m_p.memoryTests.display();
    const MemoryTestParts parts{m_p.connection, m_p.dialogs, m_p.loop, display};
    // The header test and the top probe are owned here. The data test belongs to
    // `MemoryTestButtons`, so the Help tab shares it.
    m_headerTest = std::make_unique<HeaderMemoryTest>(parts, m_p.dataFolder);
    m_topProbe = std::make_unique<MemoryTopProbe>(parts);
    DataMemoryTest &dataTest = m_p.memoryTests.dataTest();
    // Cancel is offered while the header test runs; the test ends after its line.
    onButton(ui.cmdChkHdrMem, [this, &ui] {
        // Cancel is enabled only while `subChkHdrMem` runs to its end inside this command. Its own
        // button is connected directly, not through `onButton`, because the runner is busy then.
        ui.cmdCancelHdrMem->setEnabled(true);
        m_headerTest->subChkHdrMem();
        ui.cmdCancelHdrMem->setEnabled(false);
    });
    connect(ui.cmdCancelHdrMem, &QAbstractButton::clicked, this, [this] { m_headerTest->requestCancel(); });
    onButton(ui.cmdChkDataMemQuick, [&dataTest] { dataTest.subChkDataMem(DataMemoryTest::Length::Quick); });
    onButton(ui.cmdChkDataMemLong, [&dataTest] { dataTest.subChkDataMem(DataMemoryTest::Length::Long); });
    onButton(ui.cmdChkDataMemTop, [this] { m_topProbe->probe(); });
    // Pressed while a test runs, so not a command of its own.
    connect(ui.cmdShortTest, &QAbstractButton::clicked, this, [&dataTest] { dataTest.requestShortTest(); });
    connect(&display, &MemoryTestDisplay::lineTested, ui.lblMemTestStatus, &QLabel::setText);
    connect(&display, &MemoryTestDisplay::shown, &m_p.page, [&ui](const QString &status, const QString &result) {
        // An empty status leaves the last status shown, and only the result changes.
        if (!status.isEmpty())
            ui.lblMemTestStatus->setText(status);
        ui.lblMemTestResult->setText(result);
    });
}

void FactoryPageWiring::onButton(QAbstractButton *button, std::function<void()> command)
{
    // The command is moved into the lambda, and every click runs it through `run`.
    connect(button, &QAbstractButton::clicked, this, [this, command = std::move(command)] { run(command); });
}

void FactoryPageWiring::run(const std::function<void()> &command)
{
    // The runner's result is not used here; commands that need to know it call
    // `LoggerBusy::runCommand` themselves.
    LoggerBusy::runCommand(m_p.connection.link.sequences(), m_p.dialogs, command);
}

void FactoryPageWiring::takeFields()
{
    FactoryFields &fields = m_p.connection.initializer.factory();
    // `fields(base)` starts from the current factory fields, so values the page does not carry
    // keep their values.
    fields = m_p.page.fields(fields);
}

void FactoryPageWiring::showFields()
{
    m_p.page.showFields(m_p.connection.initializer.factory(), m_p.connection.header);
}

void FactoryPageWiring::takeReceivedText(const QString &text)
{
    // Called when the communications window's received-text label is clicked; that text becomes
    // the text to send.
    m_p.page.ui().TxtTexttoSend->setText(text);
}
