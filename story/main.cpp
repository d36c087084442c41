// The program entry: start the screen library on the 640 x 480 16-colour
// screen, show the logo screen, play the story named on the command line,
// then show the credits screen.
#include "story/story.h"

#include "hangul/hangul.h"
#include "midi/midi.h"
#include "pc/pc.h"
#include "screenutil/screenutil.h"

#include <cstring>
#include <string>

namespace {

constexpr int16_t VGA_640X480X16 = 3;

// "만든이: game 재구성 모임" (made by the game rebuilders), in Johab.
char MAKERNOTICE[] =
    "\xA0\x65\x97\x65\xB7\xA1\x3A\x20\x67\x61\x6D\x65\x20\xB8\x81\x8A\x81\xAC\xF7\x20\xA1\xA1\xB7\xB1";
// "지은이: game 재구성 모임, 고맙습니다" (written by the game rebuilders,
// thank you), in Johab.
char AUTHORCREDIT[] =
    "\xBB\xA1\xB7\x65\xB7\xA1\x3A\x20\x67\x61\x6D\x65\x20\xB8\x81\x8A\x81\xAC\xF7\x20\xA1\xA1\xB7\xB1"
    "\x2C\x20\x89\xA1\xA0\x73\xAF\x73\x93\xA1\x94\x61";

// The trailing blank is not part of the name of the file that is opened.
char LOGOPICTURE[] = "LOGO.DAT";
char LOGOPALETTE[] = "KIB.PAL ";
char LOGOTUNE[] = "LOGO.MID";
char FAREWELLTUNE[] = "BYE.MID";
// How to start the program: on standard output when asked for (-h,
// --help), after what is wrong with the command line on standard error.
const char USAGE[] = "game NAME plays the story file NAME.KIB";

uint8_t* bytes(char* s) { return reinterpret_cast<uint8_t*>(s); }

bool isWord(const char* arg, const char* word) { return std::strcmp(arg, word) == 0; }

int usage(int handle, const char* wrong, int code) {
    std::string line = wrong ? std::string("game: ") + wrong + " (" + USAGE + ")\n" : std::string(USAGE) + "\n";
    pc::dos_write(handle, line.data(), unsigned(line.size()));
    return code;
}

}  // namespace

int game::main(int argc, char* argv[]) {
    // Without one story name no story file can be named: say how to start it.
    if (argc < 2 || argv == nullptr || argv[1] == nullptr || argv[1][0] == 0)
        return usage(2, "no story named", 1);
    if (argc == 2 && (isWord(argv[1], "-h") || isWord(argv[1], "--help"))) return usage(1, nullptr, 0);
    if (argc > 2) return usage(2, "more than one story named", 1);
    STORYFILEFAILED = false;

    linkhan(_stdhan_EGA_all_link);
    inithan(initstdhan, VGA_640X480X16, &_han8gd1, _ENGGD5_font);
    selecthan(_all_select, _autoselect(_hanmode));
    registerhgrfont(_ISPC_font);
    registerkssfont(_IKS_font);

    PutGDF(120, 50, bytes(LOGOPICTURE), 0, bytes(LOGOPALETTE), 0);
    hprintfxy(27, 24, "%s", MAKERNOTICE);
    WaitMusic(LOGOTUNE);

    hclrscr();
    hsetoutputmode(&_putORfont16);

    // A story file that cannot be opened (said on standard error) is a story
    // that ends at once; the credits follow.
    MainLoop(bytes(argv[1]));

    hclrscr();
    hprintfxy(27, 3, "%s", AUTHORCREDIT);
    PutGDF(137, 80, bytes(LOGOPICTURE), 1, bytes(LOGOPALETTE), 1);
    hprintfxy(27, 24, "%s", MAKERNOTICE);
    WaitMusic(FAREWELLTUNE);
    return STORYFILEFAILED ? 1 : 0;
}
