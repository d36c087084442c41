// Files a story names that are not regular files: the story goes on as if
// they were missing, and nothing waits on them.
#include <sys/stat.h>

#include <string>

#include "hangul/hangul.h"
#include "midi/midi.h"
#include "midi/midiplay.h"
#include "story/story.h"
#include "storyfixture.h"

using namespace storytest;

namespace {

// Tests stories that name FIFOs, or files and labels that are not there. ScreenStoryTest starts
// the screen library before each test, which pictureRecord needs.
class NamedFiles : public ScreenStoryTest {
protected:
    // An ordinary blocking open of a FIFO for reading waits for a writer, and no test here opens
    // one, so a player that opened it that way would hang the test.
    void fifo(const std::string& name) { ASSERT_EQ(::mkfifo(path(name).c_str(), 0600), 0) << name; }
};

TEST_F(NamedFiles, StoryFileThatIsAFifoEndsTheStory) {
    fifo("PIPE.KIB");
    EXPECT_EQ(playStory("PIPE"), STORY_ENDED);
    // No record could be read, yet the variables are still saved, all 1000 bytes of them.
    EXPECT_EQ(readFile("GAME.SAV").size(), 1000u);
}

TEST_F(NamedFiles, FifoPicturesPalettesAndMusicAreMissing) {
    fifo("PIPE.DAT");
    fifo("PIPE.PAL");
    fifo("PIPE.MID");
    writeFile("PIC.DAT", pictureRecord(8, 4, 9));
    // The second PI pairs a real picture with a FIFO palette, so colour 9 at (0, 0) shows that the
    // picture is drawn without its palette. VW comes last: variable 1 is set only if the lines
    // before it let the story go on.
    writeStory("S",
               "PI 0 0 PIPE.DAT 0 NONE 0\n"
               "PI 0 0 PIC.DAT 0 PIPE.PAL 0\n"
               "SPI PIPE.DAT PIPE.PAL\n"
               "PM PIPE.MID\n"
               "VW 1 1\n");
    EXPECT_EQ(playStory("S"), STORY_ENDED);
    EXPECT_EQ(pc::vga().pixel(0, 0), 9);
    EXPECT_EQ(flagMidiPlay, 0);
    EXPECT_EQ(variable(1), 1);
}

}  // namespace

TEST_F(NamedFiles, SlipsAreSaidOncePerNameInEachRun) {
    writeFile("PIC.DAT", pictureRecord(8, 4, 9));
    writeStory("S",
               "PI 0 0 NOPE.DAT 0 NONE\n"
               "PI 0 0 nope.dat 0 NONE\n"
               "PI 0 0 PIC.DAT 1 NONE\n"
               "PI 0 0 PIC.DAT 2 NONE\n"
               "PI 0 0 PIC.DAT 1 NONE\n"
               "PM NOPE.MID\n"
               "GT S NOWHERE\n");
    const std::string said =
        "game: S.KIB line 1: cannot open the picture file NOPE.DAT\n"
        "game: S.KIB line 3: cannot read picture record 1 of PIC.DAT\n"
        "game: S.KIB line 4: cannot read picture record 2 of PIC.DAT\n"
        "game: S.KIB line 6: cannot open the MIDI file NOPE.MID\n"
        "game: S.KIB line 7: no line of S.KIB begins with the label NOWHERE\n";
    // The second run must say the whole list again, though nothing is reset between the two.
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run);
        testing::internal::CaptureStderr();
        EXPECT_EQ(playStory("S"), STORY_ENDED);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), said);
    }
}

TEST_F(NamedFiles, FifosAreSaidAsFilesThatCannotBeOpened) {
    fifo("PIPE.DAT");
    fifo("PIPE.MID");
    writeStory("S", "TAS 1\nFRAME 0 0 PIPE.DAT 0\nFRAME 0 0 PIPE.DAT 1\nFRAME 0 0 PIPE.DAT 2\nPM PIPE.MID\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(playStory("S"), STORY_ENDED);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "game: S.KIB line 2: cannot open the picture file PIPE.DAT\n"
              "game: S.KIB line 5: cannot open the MIDI file PIPE.MID\n");
}
