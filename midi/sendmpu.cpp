// MIDI messages to the MPU-401, with the Channel Volume of every channel
// remembered and scaled by the main volume.
#include "midi/midiplay.h"

#include <algorithm>

constexpr int32_t MAX_SCALED_VOLUME = 127;

int midiMainVolume = 100;
int currentMidiChannelVolume[16] = {127, 127, 127, 127, 127, 127, 127, 127,
                                    127, 127, 127, 127, 127, 127, 127, 127};

int sendMidiData(int message, int data1, int data2)
{
    if (sendMPU401Data(uchar(message)) != 0) return -1;
    if (sendMPU401Data(uchar(data1)) != 0) return -1;
    if (data2 >= 0 && sendMPU401Data(uchar(data2)) != 0) return -1;
    return 0;
}

void send3Midi(uchar m1, uchar m2, uchar m3)
{
    if ((m1 & 0xF0) == 0xB0 && m2 == 7) {
        currentMidiChannelVolume[m1 & 0x0F] = m3;
        setMidiChannelVolume(m1, m2, m3);
        return;
    }
    sendMidiData(m1, m2, m3);
}

void setMidiChannelVolume(uchar m1, uchar m2, uchar m3)
{
    // Kept to a data byte, so that no main volume can turn the value into a
    // status byte. Past 12700 % every value but 0 is at the cap already, and
    // below 0 % every one is 0, so the volume is held there first and the
    // product stays within 32 bits.
    int32_t volume = std::clamp<int32_t>(midiMainVolume, 0, MAX_SCALED_VOLUME * 100);
    int32_t v = int32_t(m3) * volume / 100;
    if (v > MAX_SCALED_VOLUME) v = MAX_SCALED_VOLUME;
    sendMidiData(m1, m2, int(v));
}

void send2Midi(uchar m1, uchar m2)
{
    sendMidiData(m1, m2, -1);
}

void send1Midi(uchar m1)
{
    sendMPU401Data(m1);
}

void ChannelSound(int ison)
{
    for (int channel = 0; channel < 16; channel++) {
        if (ison == 0)
            sendMidiData(0xB0 + channel, 0x78, 0);   // All Sound Off
        else
            sendMidiData(0xB0 + channel, 7, 0);      // Channel Volume 0
    }
}
