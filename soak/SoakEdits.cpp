/*
 * Makes random operator edits on the window between soak operations: on the Setup tab, in the
 * program's calibration records, and in the factory page's fields. run applies the three kinds in
 * that order, drawing every count and choice from the shared SoakRandom. It then lets the rig
 * settle, so the window reacts to the edits before the next operation begins.
 */
#include "soak/SoakEdits.h"

#include "console/FactoryPage.h"
#include "console/MainTab.h"
#include "console/frmComm.h"
#include "soak/SoakRandom.h"
#include "soak/SoakRig.h"
#include "ui_FactoryPage.h"
#include "ui_FrmStartup.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

SoakEdits::SoakEdits(SoakRig &rig, SoakRandom &random) : m_rig(rig), m_random(random)
{
}

void SoakEdits::run()
{
    // Without a window nothing is edited and no random draws are taken.
    if (!m_rig.window)
        return;
    editSetupTab();
    editCalibration();
    editFactoryFields();
    m_rig.settle(1);
}

void SoakEdits::editSetupTab()
{
    Ui::FrmStartup &ui = m_rig.window->ui();
    // The Setup tab is shown while editing, and the DataLogger tab is shown again afterwards.
    ui.SSTab1->setCurrentIndex(MainTab::Setup);
    QLabel *const channels[] = {ui.lblActCh1, ui.lblActCh2, ui.lblActCh3, ui.lblActCh4,
                                ui.lblActCh5, ui.lblActCh6, ui.lblActCh7, ui.lblActCh8};
    QRadioButton *const monitors[] = {ui.OptMonitorOff, ui.OptMonitorCh1, ui.OptMonitorCh2, ui.OptMonitorCh3,
                                      ui.OptMonitorCh4, ui.OptMonitorCh5, ui.OptMonitorCh6, ui.OptMonitorCh7,
                                      ui.OptMonitorCh8};
    QRadioButton *const units[] = {ui.OptHrs, ui.OptMins, ui.OptSecs};
    static const char *const periods[] = {"1", "2.5", "30", "0.5", "12"};
    // One to four edits, each a channel click, a monitor choice, or a period with a unit.
    for (qint64 n = m_random.between(1, 4); n > 0; --n) {
        switch (m_random.between(0, 2)) {
        case 0: QTest::mouseClick(m_random.pick(channels), Qt::LeftButton); break;
        case 1: m_random.pick(monitors)->click(); break;
        default:
            // Any period is paired with a unit chosen at random on its own.
            ui.TxtScanPeriod->setText(QString::fromLatin1(m_random.pick(periods)));
            m_random.pick(units)->click();
            break;
        }
    }
    ui.SSTab1->setCurrentIndex(MainTab::DataLogger);
}

// Values a recalled calibration file brings into the program's records;
// they reach the logger only when the operator saves them to it.
void SoakEdits::editCalibration()
{
    LoggerHeader &header = m_rig.connection.header;
    // Zero to three records change, and the same channel may be drawn more than once.
    for (qint64 n = m_random.between(0, 3); n > 0; --n) {
        ChannelCalRecord &record = header.channel.at(std::size_t(m_random.between(0, 7)));
        static const char *const slopes[] = {"+2.50000E-01", "-1.00000E+00", "+3.33333E+02"};
        record.slope.text = QString::fromLatin1(m_random.pick(slopes));
        // The value is kept in step with its text.
        record.slope.value = record.slope.text.toFloat();
        record.offset.text = QStringLiteral("+1.00000E+01");
        record.offset.value = 10.0f;
        record.location = QStringLiteral("EDIT");
    }
}

// Identity and limit fields that only "Save Factory Header" writes; Enter
// in a field must not write them.
void SoakEdits::editFactoryFields()
{
    Ui::FactoryPage &page = m_rig.window->comm().factoryPage().ui();
    QLineEdit *const fields[] = {page.txtHdrSigConSN, page.txtHdrEngineSN, page.txtHdrSigConID,
                                 page.txtHdrEngineID, page.txtVrawLimit, page.txtTcoreSlope};
    // The empty text is among the choices, so a field may be cleared.
    static const char *const texts[] = {"SC000042", "EDITED", "12.5", ""};
    for (qint64 n = m_random.between(0, 2); n > 0; --n) {
        QLineEdit *field = m_random.pick(fields);
        field->setText(QString::fromLatin1(m_random.pick(texts)));
        // Half the edits press Enter, which must leave the logger unwritten.
        if (m_random.chance(0.5))
            QTest::keyClick(field, Qt::Key_Return);
    }
}
