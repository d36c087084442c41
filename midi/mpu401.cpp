// The MPU-401 interface: finding it, resetting it into UART mode, and
// handing it bytes. Every wait is bounded so that the timer handler, which
// sends most of the bytes, always returns.
#include "midi/midiplay.h"

int MPU401BaseIO = 0x320;

static uint16_t dataPort() { return uint16_t(MPU401BaseIO); }
static uint16_t statusPort() { return uint16_t(MPU401BaseIO + 1); }

// Reads the status port until `bit` reads clear; false when it never did.
static bool waitClear(uchar bit)
{
    for (int n = 0; n < MPU_WAIT; n++)
        if (!(pc::inp(statusPort()) & bit)) return true;
    return false;
}

int sendMPU401Command(uchar cmd)
{
    if (!waitClear(MPU_CANNOT_SEND)) return -1;
    pc::outp(statusPort(), cmd);
    if (!waitClear(MPU_NOTHING_TO_READ)) return -2;
    return pc::inp(dataPort()) == MPU_ACK ? 0 : -2;
}

int sendMPU401Data(uchar data)
{
    if (!waitClear(MPU_CANNOT_SEND)) return -1;
    pc::outp(dataPort(), data);
    return 0;
}

int initMPU401(int BaseIO)
{
    MPU401BaseIO = BaseIO;
    // An interface left in UART mode does not acknowledge the first reset
    // (it only leaves UART mode); the second one is answered.
    if (sendMPU401Command(MPU_RESET) != 0 && sendMPU401Command(MPU_RESET) != 0) return -1;
    if (sendMPU401Command(MPU_UART) != 0) return -1;
    return 0;
}

int autoDetectMPU401()
{
    if (initMPU401(0x320) == 0) return 0;
    if (initMPU401(0x330) == 0) return 0;
    return -1;
}

int initMidiDevice()
{
    return autoDetectMPU401();
}
