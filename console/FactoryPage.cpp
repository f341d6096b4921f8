/*
 * A page of widgets that shows a logger's factory values and reads them back. `showFields` writes
 * a `FactoryFields` and some header values into the widgets. `fields` starts from a given
 * `FactoryFields` and overwrites only what the page edits. Installed memory appears in decimal but
 * is kept in hexadecimal. The chip and memory-type lists are filled once at construction, so a
 * list row stands for a value: chips are row + 1 and the type code is the row.
 * `subClearFactoryDisplay` blanks every widget named by `loggerFields` and deselects the lists.
 */
#include "console/FactoryPage.h"

#include "console/NotesBoxKeys.h"

#include "logger/EventCapture.h"
#include "logger/FactoryFields.h"
#include "wire/WireFormats.h"
#include "logger/LoggerHeader.h"
#include "logger/MemoryChips.h"
#include "ui_FactoryPage.h"

namespace {

void select(QListWidget *list, int row)
{
    // A row outside the list gives -1, which clears the selection instead of leaving an earlier
    // one. For example, `memoryChips` 0 becomes row -1.
    list->setCurrentRow(row >= 0 && row < list->count() ? row : -1);
}

int selected(const QListWidget *list)
{
    return list->currentRow();
}

QString hexAsDecimal(const QString &hex)
{
    bool ok = false;
    // "20000" shows as "131072". Text that is not hex is shown as it was read.
    const quint32 value = hex.toUInt(&ok, 16);
    return ok ? QString::number(value) : hex;
}

// The memory field holds bytes in decimal; anything else is passed on as
// typed, so the write's own check names it.
QString decimalAsHex(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // Accepts 0 to 16777215, the range six hex digits hold; a negative number, a larger number or
    // a non-number is returned trimmed but unconverted.
    return ok && value >= 0 && value <= 0xFFFFFF ? fnHex6(qint32(value)) : text.trimmed();
}

} // namespace

FactoryPage::FactoryPage(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::FactoryPage>())
{
    m_ui->setupUi(this);
    NotesBoxKeys::attach(m_ui->txtHeaderNotes);
    fillLists();
}

FactoryPage::~FactoryPage() = default;

void FactoryPage::fillLists()
{
    // Row i holds i + 1 chips, so `showFields` selects `memoryChips - 1` and `fields` adds the 1
    // back.
    for (int chips = 1; chips <= MemoryChips::MaxChips; ++chips)
        m_ui->lstChips->addItem(QString::number(chips));
    // A type's row index is its type code, and the row's text is its size in kilobits; `fields`
    // reads both from the same selection.
    for (int kilobits : MemoryChips::typeKilobits())
        m_ui->lstMemoryType->addItem(QString::number(kilobits));
}

void FactoryPage::showFields(const FactoryFields &f, const LoggerHeader &header)
{
    Ui::FactoryPage &ui = *m_ui;
    // The model list holds only the model just read, so it is cleared before that model is added
    // and selected.
    ui.lstHdrModel->clear();
    ui.lstHdrModel->addItem(f.modelVersion);
    select(ui.lstHdrModel, 0);
    ui.txtModVersion->setText(f.modelVersion);
    ui.txtHdrSerial->setText(f.serialNumber);
    ui.txtHdrSigConID->setText(f.sigConId);
    ui.txtHdrSigConSN->setText(f.sigConSn);
    ui.txtHdrEngineID->setText(f.engineId);
    ui.txtHdrEngineSN->setText(f.engineSn);
    ui.txtHdrChans->setText(QString::number(f.installedChannels));
    ui.txtHdrResolution->setText(QString::number(f.adResolution));
    ui.txtMemInstalled->setText(hexAsDecimal(f.memoryInstalledHex));
    // The raw hex is shown beside the decimal field with an "h" suffix, e.g. "20000h".
    ui.lblMemoryHex->setText(f.memoryInstalledHex + QStringLiteral("h"));
    ui.txtHdrHeaderVer->setText(header.headerVersion);
    ui.txtHdrFirmware->setText(f.firmwareVersion);
    select(ui.lstChips, f.memoryChips - 1);
    select(ui.lstMemoryType, f.memoryTypeCode);
    ui.txtStartPtr->setText(f.startPointer);
    ui.txtVrefLOvolts->setText(f.referenceLow);
    ui.txtVrefHIvolts->setText(f.referenceHigh);
    ui.txtTcoreOffset->setText(f.tcoreOffset);
    ui.txtTcoreSlope->setText(f.tcoreSlope);
    ui.txtMSP430->setText(f.controllerId);
    // The scan interval comes from the header, not from the factory fields.
    ui.lblScanInt->setText(QString::number(header.scanPeriod));
}

FactoryFields FactoryPage::fields(const FactoryFields &base) const
{
    const Ui::FactoryPage &ui = *m_ui;
    // Copying `base` keeps every value the page does not read back, such as `memoryInstalledHex`
    // when nothing else changes.
    FactoryFields f = base;
    f.modelVersion = ui.txtModVersion->text();
    f.serialNumber = ui.txtHdrSerial->text();
    f.sigConId = ui.txtHdrSigConID->text();
    f.sigConSn = ui.txtHdrSigConSN->text();
    f.engineId = ui.txtHdrEngineID->text();
    f.engineSn = ui.txtHdrEngineSN->text();
    // `toInt` gives 0 for an empty field or a non-number, and 0 is stored.
    f.installedChannels = ui.txtHdrChans->text().trimmed().toInt();
    f.adResolution = ui.txtHdrResolution->text().trimmed().toInt();
    f.memoryInstalledHex = decimalAsHex(ui.txtMemInstalled->text());
    f.firmwareVersion = ui.txtHdrFirmware->text();
    // With no row selected, `currentRow` is -1, so the chip count becomes 0.
    f.memoryChips = selected(ui.lstChips) + 1;
    // No selection is stored as type code 0, while the kilobits below become 0; a code and a size
    // that do not match can then be stored.
    f.memoryTypeCode = qMax(0, selected(ui.lstMemoryType));
    f.memoryTypeKilobits = ui.lstMemoryType->currentItem()
        ? ui.lstMemoryType->currentItem()->text().toInt() : 0;
    f.startPointer = ui.txtStartPtr->text();
    f.referenceLow = ui.txtVrefLOvolts->text();
    f.referenceHigh = ui.txtVrefHIvolts->text();
    // These limits and settle values are read back even though `showFields` never writes them, so
    // they keep whatever was typed or set elsewhere.
    f.rawSupplyLimit = ui.txtVrawLimit->text();
    f.batteryLimit = ui.txtVbatLimit->text();
    f.firstSettle = ui.txtV1Settle->text();
    f.secondSettle = ui.txtV2Settle->text();
    f.tcoreOffset = ui.txtTcoreOffset->text();
    f.tcoreSlope = ui.txtTcoreSlope->text();
    f.controllerId = ui.txtMSP430->text();
    return f;
}

void FactoryPage::showLiveBlock(const LiveBlockValues &live)
{
    Ui::FactoryPage &ui = *m_ui;
    ui.txtEEProm->setText(live.eepromMarker.hex);
    ui.txtMSByte->setText(live.memoryByte.hex);
    // Pointers and counts are shown in decimal, while markers, channel masks and the current
    // pointer are shown in hex.
    ui.txtEvNxtSamp->setText(live.nextSample.decimal());
    ui.txtEventWaits->setText(live.eventWaits.decimal());
    ui.txtEventScans->setText(live.eventScans.decimal());
    ui.txtEventChans->setText(live.eventChannels.hex);
    ui.txtEventPtr->setText(live.eventPointer.decimal());
    ui.txtEventPtrHex->setText(live.eventPointer.hex);
    ui.lblCurrentPtr->setText(live.active.pointer.hex);
}

void FactoryPage::showConnection(const QStringList &firstLines, const QString &statusText)
{
    // Each first line of the connection gets a line of its own in the label.
    m_ui->lblFirstLines->setText(firstLines.join(QLatin1Char('\n')));
    m_ui->lblStatusAtConnection->setText(statusText);
}

void FactoryPage::clearModelList()
{
    m_ui->lstHdrModel->clear();
}

QList<QWidget *> FactoryPage::loggerFields() const
{
    const Ui::FactoryPage &ui = *m_ui;
    return {ui.txtModVersion, ui.txtHdrSerial, ui.txtHdrSigConID, ui.txtHdrSigConSN,
            ui.txtHdrEngineID, ui.txtHdrEngineSN, ui.txtHdrChans, ui.txtHdrResolution,
            ui.txtMemInstalled, ui.txtHdrHeaderVer, ui.txtHdrFirmware, ui.lblMemoryHex,
            ui.txtVrefLOvolts, ui.txtVrefHIvolts, ui.txtVrawLimit, ui.txtVbatLimit,
            ui.txtV1Settle, ui.txtV2Settle, ui.lblVbatVal, ui.lblTcoreVal, ui.txtTcoreOffset,
            ui.txtTcoreSlope, ui.txtMSP430, ui.lblLastReadTime, ui.lblLastReadInterval,
            ui.lblLastReadTime2, ui.lblScanInt, ui.txtLastReadTime, ui.txtReadData,
            ui.txtReadAddr, ui.txtMem, ui.TxtTexttoSend, ui.txtEEProm, ui.txtMSByte,
            ui.txtEvNxtSamp, ui.txtEventWaits, ui.txtEventScans, ui.txtEventChans,
            ui.txtEventPtr, ui.txtEventPtrHex, ui.lblEventScanNumb, ui.lblCurrentpScanNumb,
            ui.lblPI, ui.lblCurrentPtr};
}

void FactoryPage::subClearFactoryDisplay()
{
    // The list mixes line edits and labels; a widget of any other type in it is left as it is.
    for (QWidget *field : loggerFields()) {
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->clear();
        else if (auto *label = qobject_cast<QLabel *>(field))
            label->clear();
    }
    m_ui->txtHeaderNotes->clear();
    // Lists are deselected but keep their items; only the model list is emptied, by
    // `clearModelList`.
    for (QListWidget *list : {m_ui->lstHdrModel, m_ui->lstChips, m_ui->lstMemoryType})
        list->setCurrentRow(-1);
}
