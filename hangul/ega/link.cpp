// The link routines: each enters one driver routine into device slot 2 of
// its dispatch record.
#include "hangul/ega/ega.h"
#include "hangul/hangul.h"

namespace {
// Every dispatch record below is indexed with this, so each needs at least three entries.
constexpr int EGA_DEVICE = 2;
}

// A link routine only stores a function pointer: calling it again changes nothing, and the slots
// of other devices keep their contents.
void LINK_EGA_hbackscroll() { CN_hbackscroll[EGA_DEVICE] = EGA_hbackscroll; }
void LINK_EGA_hclrscr() { CN_hclrscr[EGA_DEVICE] = EGA_hclrscr; }
// The body this routine fills starts with a 4-byte header, bit offset and bytes per row, which
// EGA_hputimage reads back; the two slots belong together.
void LINK_EGA_hgetimage() { CN_hgetimage[EGA_DEVICE] = EGA_hgetimage; }
void LINK_EGA_hgetpixel() { CN_hgetpixel[EGA_DEVICE] = EGA_hgetpixel; }
void LINK_EGA_hhline() { CN_hhline[EGA_DEVICE] = EGA_hhline; }
void LINK_EGA_hloadregs() { CN_hloadregs[EGA_DEVICE] = EGA_hloadregs; }
void LINK_EGA_hputfont8x16() { CN_hputfont8x16[EGA_DEVICE] = EGA_hputfont8x16; }
void LINK_EGA_hputfont16x16() { CN_hputfont16x16[EGA_DEVICE] = EGA_hputfont16x16; }
void LINK_EGA_hputfont12x24() { CN_hputfont12x24[EGA_DEVICE] = EGA_hputfont12x24; }
void LINK_EGA_hputfont24x24() { CN_hputfont24x24[EGA_DEVICE] = EGA_hputfont24x24; }
// The magnified writers use the last two arguments as repeat counts, cut to 8 bits, where 0 draws
// nothing; the fixed-size replace writers ignore them.
void LINK_EGA_hputfont8nx16m() { CN_hputfont8nx16m[EGA_DEVICE] = EGA_hputfont8nx16m; }
void LINK_EGA_hputfont16nx16m() { CN_hputfont16nx16m[EGA_DEVICE] = EGA_hputfont16nx16m; }
void LINK_EGA_hputimage() { CN_hputimage[EGA_DEVICE] = EGA_hputimage; }
// OR writers leave the pixels under 0-bits alone, where the replace writers above paint them in
// back.
void LINK_EGA_hputORfont8x16() { CN_hputORfont8x16[EGA_DEVICE] = EGA_hputORfont8x16; }
void LINK_EGA_hputORfont16x16() { CN_hputORfont16x16[EGA_DEVICE] = EGA_hputORfont16x16; }
void LINK_EGA_hputORfont12x24() { CN_hputORfont12x24[EGA_DEVICE] = EGA_hputORfont12x24; }
void LINK_EGA_hputORfont24x24() { CN_hputORfont24x24[EGA_DEVICE] = EGA_hputORfont24x24; }
void LINK_EGA_hputORfont8nx16m() { CN_hputORfont8nx16m[EGA_DEVICE] = EGA_hputORfont8nx16m; }
void LINK_EGA_hputORfont16nx16m() { CN_hputORfont16nx16m[EGA_DEVICE] = EGA_hputORfont16nx16m; }
void LINK_EGA_hputpixel() { CN_hputpixel[EGA_DEVICE] = EGA_hputpixel; }
void LINK_EGA_hputsprite() { CN_hputsprite[EGA_DEVICE] = EGA_hputsprite; }
void LINK_EGA_hsaveregs() { CN_hsaveregs[EGA_DEVICE] = EGA_hsaveregs; }
void LINK_EGA_hscroll() { CN_hscroll[EGA_DEVICE] = EGA_hscroll; }
void LINK_EGA_hvline() { CN_hvline[EGA_DEVICE] = EGA_hvline; }

// The order of the calls is free, since each fills a different record. A link routine added above
// must also be called here, or this function leaves its slot as it was.
void LINK_EGA_all() {
    LINK_EGA_hbackscroll();
    LINK_EGA_hclrscr();
    LINK_EGA_hgetimage();
    LINK_EGA_hgetpixel();
    LINK_EGA_hhline();
    LINK_EGA_hloadregs();
    LINK_EGA_hputfont12x24();
    LINK_EGA_hputfont16nx16m();
    LINK_EGA_hputfont16x16();
    LINK_EGA_hputfont24x24();
    LINK_EGA_hputfont8nx16m();
    LINK_EGA_hputfont8x16();
    LINK_EGA_hputimage();
    LINK_EGA_hputORfont12x24();
    LINK_EGA_hputORfont16nx16m();
    LINK_EGA_hputORfont16x16();
    LINK_EGA_hputORfont24x24();
    LINK_EGA_hputORfont8nx16m();
    LINK_EGA_hputORfont8x16();
    LINK_EGA_hputpixel();
    LINK_EGA_hputsprite();
    LINK_EGA_hsaveregs();
    LINK_EGA_hscroll();
    LINK_EGA_hvline();
}
