#pragma once

class SoakRandom;
class SoakRig;

// What an operator does on the window between operations without meaning
// to write anything: composes a test on the Setup tab (channels, monitor,
// period and unit), has calibration values recalled into the program that
// were never written to the logger, and types into the factory page's
// fields, pressing Enter now and then. None of it may change what the next
// operation reads from or writes to the logger, beyond the drafts it is
// asked to write.
class SoakEdits
{
public:
    SoakEdits(SoakRig &rig, SoakRandom &random);

    // A few random edits of each kind.
    void run();

private:
    void editSetupTab();
    void editCalibration();
    void editFactoryFields();

    SoakRig &m_rig;
    SoakRandom &m_random;
};
