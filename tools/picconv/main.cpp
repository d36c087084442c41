// picconv: makes the picture files and palette record files of a story from
// PNG pictures, and shows what such files hold.
#include "picconv.h"
#include "names.h"

#include "screenutil/gdfrecord.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

const char* USAGE =
    "usage:\n"
    "  picconv add PICFILE PNG [options]     append PNG as the next picture record\n"
    "  picconv screen PICFILE PNG [options]  make a 640 x 480 PNG the four band records\n"
    "                                        (0 to 3) of a new full-screen picture file\n"
    "  picconv palette PALFILE PNG [options] append only the palette record of PNG\n"
    "  picconv topng PICFILE N|screen OUT.png [PALFILE K]\n"
    "                                        draw record N (or the four bands of a\n"
    "                                        full screen) as a PNG, in the colours of\n"
    "                                        palette record K, else the standard ones\n"
    "  picconv list FILE                     list the records of a picture file, or\n"
    "                                        the colours of each record of a palette\n"
    "                                        file (a name ending in .PAL)\n"
    "options:\n"
    "  --offset B     bit offset 0-7 of the first pixel in its byte (add; default 0)\n"
    "  --palette PNG  use the colours of this PNG (at most 16: an indexed PNG's\n"
    "                 palette in its order, else in order of first appearance)\n"
    "  --dither       dither where colours have to be reduced\n"
    "  --pal PALFILE  also write the picture's palette record to PALFILE: with add,\n"
    "                 the next record; with screen, record 1, which the full-screen\n"
    "                 picture call reads (a new file gets the colours as records 0\n"
    "                 and 1, a file of one record gets record 1, in a longer file\n"
    "                 record 1 is replaced)\n"
    "A picture with 16 colours or fewer keeps them exactly; one with more is\n"
    "reduced to 16. Every record written is named on standard output.\n";

// `args` holds the plain words after the command, in order; each command checks their number
// itself. An option that a command has no use for is accepted without effect.
struct Options {
    int offset = 0;
    bool dither = false;
    std::optional<std::string> palettePng, palFile;
    std::vector<std::string> args;
};

// Returns the exit code 1, so that a command can print its message and leave in one statement.
int fail(const std::string& msg) {
    std::fprintf(stderr, "picconv: %s\n", msg.c_str());
    return 1;
}

bool number(const std::string& s, long lo, long hi, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    // The whole text has to be a number: "12x" fails because strtol stops at the x, and empty text
    // fails although strtol gives 0 for it. `out` is overwritten even when the result is false.
    return !s.empty() && *end == 0 && out >= lo && out <= hi;
}

bool parse(int argc, char** argv, Options& o, std::string& err) {
    // argv[1] is the command, so options and arguments start at 2.
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                err = a + " needs a value";
                return false;
            }
            // Moving i past the value keeps the loop from reading it again; a value is taken as it
            // is, even when it starts with two dashes.
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--dither") {
            o.dither = true;
        } else if (a == "--offset") {
            long n;
            if (!value(v) || !number(v, 0, 7, n)) {
                // A missing value has already set its own message, which is kept; this one is for
                // a value out of range.
                if (err.empty()) err = "--offset takes 0 to 7";
                return false;
            }
            o.offset = int(n);
        } else if (a == "--palette") {
            if (!value(v)) return false;
            o.palettePng = v;
        } else if (a == "--pal") {
            if (!value(v)) return false;
            o.palFile = v;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            err = "unknown option " + a;
            return false;
        } else {
            // Only two leading dashes mark an option, so a word such as -x ends up here as a plain
            // argument.
            o.args.push_back(a);
        }
    }
    return true;
}

// The picture of a PNG in 16 colours, by the options.
bool convert(const std::string& png, const Options& o, Indexed& pic, std::string& err) {
    RgbImage img;
    if (!readPng(png, img, err)) return false;
    std::vector<Rgb> fixed;
    if (o.palettePng) {
        RgbImage palImg;
        if (!readPng(*o.palettePng, palImg, err)) return false;
        // The order in which exactColours lists the colours becomes their numbering in the
        // picture, so the palette PNG decides which colour is number 15.
        if (!exactColours(palImg, fixed) || fixed.empty())
            return (err = *o.palettePng + " has more than 16 colours"), false;
    }
    return toIndexed(img, o.palettePng ? &fixed : nullptr, o.dither, pic, err);
}

std::string records(uint32_t first, size_t n) {
    // n must be at least 1. records(3, 1) gives "record 3", records(0, 2) "records 0 and 1" and
    // records(0, 4) "records 0 to 3".
    if (n == 1) return "record " + std::to_string(first);
    if (n == 2) return "records " + std::to_string(first) + " and " + std::to_string(first + 1);
    return "records " + std::to_string(first) + " to " + std::to_string(first + n - 1);
}

// Where the palette record of a picture goes: after the records there are,
// or, for a full screen, to record 1.
bool palettePlace(const std::string& palFile, bool screen, uint32_t& first, size_t& copies, bool& replaced,
                  std::string& err) {
    uint32_t count;
    if (!paletteCount(palFile, count, err)) return false;
    first = count;
    copies = 1;
    replaced = false;
    if (screen) {
        // For a full screen, an empty file gets two copies at 0 and 1, a file of one record gets
        // record 1, and in a file of five record 1 is replaced. Without `screen`, a file of five
        // gets record 5.
        first = count == 0 ? 0 : 1;
        copies = count == 0 ? 2 : 1;
        replaced = count > 1;
    }
    return true;
}

// False, with the message, when an output of the command is one of its
// inputs.
bool outputsAreNotInputs(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs,
                         std::string& err) {
    for (const std::string& out : outputs)
        for (const std::string& in : inputs)
            if (!safewrite::notAnInput(out, in, err)) return false;
    return true;
}

// The PNGs a command reads.
std::vector<std::string> pngInputs(const Options& o) {
    // Reads args[1] unchecked, so a command must test the number of its arguments before it calls
    // this.
    std::vector<std::string> in{o.args[1]};
    if (o.palettePng) in.push_back(*o.palettePng);
    return in;
}

// The player writes its text in colour 15 (the message strip, the chosen
// menu entry): a palette whose colour 15 is dark hides it.
void warnOfDarkText(const std::string& palFile, const Indexed& pic) {
    Rgb c = pic.pal[15];
    // The weights add up to 1000 and the 500 rounds to nearest: the grey 808080 gives 128 and
    // passes, 7F7F7F gives 127 and is warned about.
    int brightness = (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000;
    if (brightness >= 128) return;
    std::string few;
    // With fewer than 16 colours, colour 15 is not one of the picture's own, and the warning says
    // so.
    if (pic.colours < 16)
        few = " (the picture has " + std::to_string(pic.colours) + " colours, so colours " +
              std::to_string(pic.colours) + " to 15 are black)";
    std::fprintf(stderr,
                 "picconv: warning: %s: colour 15 is %02X%02X%02X, brightness %d of 255%s: the player writes text in "
                 "colour 15, and it will hardly show; to make a light colour colour 15, convert with --palette "
                 "ORDER.png, a PNG whose 16th colour is that light one (an indexed PNG's palette in its order, else "
                 "its colours in the order they first appear)\n",
                 palFile.c_str(), c.r, c.g, c.b, brightness, few.c_str());
}

// Serves both `add` and `screen`. The order matters: arguments and file clashes are checked first,
// then the locks are taken, the records encoded and checked, the places in the files found, both
// new files prepared, and only then installed together.
int add(const Options& o, bool screen) {
    if (o.args.size() != 2) return fail(std::string("wrong arguments\n") + USAGE);
    const std::string& file = o.args[0];
    // Each output is built as a separate replacement of its file, so with one name for both, one
    // would take the place of the other.
    if (o.palFile && safewrite::sameFile(file, *o.palFile))
        return fail(*o.palFile + ": is the same file as the picture file " + file +
                    "; palette records need a file of their own");
    std::vector<std::string> outputs{file};
    if (o.palFile) outputs.push_back(*o.palFile);
    std::string err;
    if (!outputsAreNotInputs(outputs, pngInputs(o), err)) return fail(err);
    // Both files stay locked from the reading of their records to the
    // renames, so that the record numbers are the ones written.
    safewrite::Lock lock;
    for (const std::string& out : outputs)
        if (!lock.take(out, err)) return fail(err);
    Indexed pic;
    if (!convert(o.args[1], o, pic, err)) return fail(err);
    std::vector<std::vector<uint8_t>> recs;
    if (screen) {
        // The bands are cut at fixed rows of a 640 x 480 screen, so no other size can be split.
        if (pic.w != MAXWIDTH || pic.h != MAXHEIGHT) return fail(o.args[1] + ": a full screen must be 640 x 480 pixels");
        for (int i = 0; i < 4; i++) recs.push_back(encodeBand(pic, bandTop(i), bandRows(), 0));
    } else {
        // Only a single picture uses the bit offset of the options; the bands above do not.
        recs.push_back(encodeImage(pic, o.offset));
    }
    // Each encoded record must pass this check before anything is prepared for the disk, so a
    // record that fails it is not stored.
    for (const auto& r : recs)
        if (!GDFImageValid(r.data(), uint32_t(r.size()))) return fail("internal error: a record fails its check");
    uint32_t first;
    // The number of records already there is also the number the new one gets. It holds until the
    // message below because the file is locked.
    if (!pictureCount(file, first, err)) return fail(err);
    if (screen && first > 0)
        return fail(file + ": holds " + records(0, first) +
                    " already; a full screen is drawn from records 0 to 3, so it needs a file of its own");
    uint32_t palFirst = 0;
    size_t copies = 0;
    bool replaced = false;
    if (o.palFile && !palettePlace(*o.palFile, screen, palFirst, copies, replaced, err)) return fail(err);

    // Both files are made whole before either takes the place of the old one.
    safewrite::Replacement picOut, palOut;
    if (!appendRecords(picOut, file, recs, err)) return fail(err);
    // One vector entry per record: a new full-screen palette file gets the same 16 colours twice.
    if (o.palFile && !writePalettes(palOut, *o.palFile, palFirst, std::vector<std::array<Rgb, 16>>(copies, pic.pal), err))
        return fail(err);
    std::vector<safewrite::Replacement*> written{&picOut};
    if (o.palFile) written.push_back(&palOut);
    // The messages come after this, so a record is named only once it is in place.
    if (!safewrite::install(written, err)) return fail(err);
    if (screen) std::printf("%s: %s, a full screen\n", file.c_str(), records(0, 4).c_str());
    else std::printf("%s: record %u, %d x %d pixels\n", file.c_str(), first, pic.w, pic.h);
    if (o.palFile)
        std::printf("%s: %s%s\n", o.palFile->c_str(), records(palFirst, copies).c_str(), replaced ? " (replaced)" : "");
    if (o.palFile) warnOfDarkText(*o.palFile, pic);
    warnOfNonDosName(file);
    if (o.palFile) warnOfNonDosName(*o.palFile);
    return 0;
}

// Always appends: a file of three records gets record 3. Unlike a full screen in add, it replaces
// no record.
int palette(const Options& o) {
    if (o.args.size() != 2) return fail(std::string("wrong arguments\n") + USAGE);
    std::string err;
    safewrite::Lock lock;
    // The clash with an input is tested before the lock is taken, and the lock before the records
    // are counted, so that the count still holds at the writing.
    if (!outputsAreNotInputs({o.args[0]}, pngInputs(o), err) || !lock.take(o.args[0], err)) return fail(err);
    Indexed pic;
    if (!convert(o.args[1], o, pic, err)) return fail(err);
    uint32_t first;
    if (!paletteCount(o.args[0], first, err)) return fail(err);
    safewrite::Replacement out;
    if (!writePalettes(out, o.args[0], first, {pic.pal}, err) || !safewrite::install(out, err)) return fail(err);
    std::printf("%s: record %u\n", o.args[0].c_str(), first);
    warnOfDarkText(o.args[0], pic);
    warnOfNonDosName(o.args[0]);
    return 0;
}

int topng(const Options& o) {
    // Three arguments use the standard colours; five add the palette file and the record number in
    // it, so four are an error.
    if (o.args.size() != 3 && o.args.size() != 5) return fail(std::string("wrong arguments\n") + USAGE);
    const std::string& file = o.args[0];
    std::string err;
    std::vector<std::string> inputs{file};
    // The palette file is read too, so the PNG must not be written over it either.
    if (o.args.size() == 5) inputs.push_back(o.args[3]);
    if (!outputsAreNotInputs({o.args[2]}, inputs, err)) return fail(err);
    Indexed out;
    out.pal = standardPalette();
    if (o.args.size() == 5) {
        long k;
        if (!number(o.args[4], 0, 255, k)) return fail("the palette record number must be 0 to 255");
        if (!readPalette(o.args[3], uint32_t(k), out.pal, err)) return fail(err);
    }
    if (o.args[1] == "screen") {
        out.w = MAXWIDTH;
        out.h = MAXHEIGHT;
        // Colour 0 fills whatever the bands leave uncovered.
        out.px.assign(size_t(MAXWIDTH) * MAXHEIGHT, 0);
        for (int i = 0; i < 4; i++) {
            std::vector<uint8_t> img;
            Indexed band;
            // One unreadable band ends the command, and no PNG is written, since writePng comes
            // last.
            if (!readRecord(file, uint32_t(i), img, err)) return fail(err);
            decodeImage(img, band);
            // A band's size comes from the file, so it is clipped to the screen. One taller than
            // its share is partly covered by the next, which is drawn later.
            for (int y = 0; y < band.h && bandTop(i) + y < MAXHEIGHT; y++)
                for (int x = 0; x < band.w && x < MAXWIDTH; x++)
                    out.px[size_t(bandTop(i) + y) * MAXWIDTH + x] = band.px[size_t(y) * band.w + x];
        }
    } else {
        long n;
        if (!number(o.args[1], 0, 0xFFFFFFFFL, n)) return fail("the record number must be a number or 'screen'");
        std::vector<uint8_t> img;
        if (!readRecord(file, uint32_t(n), img, err)) return fail(err);
        Indexed pic;
        decodeImage(img, pic);
        out.w = pic.w;
        out.h = pic.h;
        out.px = pic.px;
    }
    if (!writePng(o.args[2], out, err)) return fail(err);
    return 0;
}

bool isPaletteName(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    // The cast is needed because toupper is undefined for negative values, which a plain char can
    // hold in names outside ASCII.
    for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext == ".PAL";
}

int listPalettes(const std::string& file) {
    std::vector<std::array<Rgb, 16>> pals;
    bool whole;
    std::string err;
    if (!readPalettes(file, pals, whole, err)) return fail(err);
    for (size_t k = 0; k < pals.size(); k++) {
        std::printf("%zu:", k);
        for (Rgb c : pals[k]) std::printf(" %02X%02X%02X", c.r, c.g, c.b);
        std::printf("\n");
    }
    // The complete records are printed before the broken end is reported, and the exit code is
    // then 1.
    if (!whole) return fail(file + ": ends inside a palette record");
    return 0;
}

int list(const Options& o) {
    if (o.args.size() != 1) return fail(std::string("wrong arguments\n") + USAGE);
    const std::string& file = o.args[0];
    // The name alone decides how the file is read; its contents are not examined for it.
    if (isPaletteName(file)) return listPalettes(file);
    std::string err;
    InFile f;
    if (!f.open(file, err)) return fail(err);
    std::vector<RecordPlace> table;
    bool whole;
    if (!recordTable(f.fp, file, table, whole, err)) return fail(err);
    std::vector<uint8_t> img;
    for (size_t k = 0; k < table.size(); k++) {
        // A record that cannot be read as a picture gets a line of its own and the listing goes
        // on.
        if (readRecordAt(f.fp, table[k], img)) {
            // The header fields are signed 16-bit numbers, low byte first: the bytes 80 02 are
            // 0x0280, or 640.
            auto w16 = [&](int at) { return int(int16_t(img[at] | img[at + 1] << 8)); };
            std::printf("%zu: %u bytes, %d x %d, bit offset %d, %d bytes a row\n", k, table[k].length, w16(0),
                        w16(2), w16(4), w16(6));
        } else {
            std::printf("%zu: %u bytes, not a picture that can be drawn\n", k, table[k].length);
        }
    }
    if (!whole) return fail(file + ": ends inside a record");
    return 0;
}

}  // namespace

// The exit code is 0 for success, 1 for a failure with a message and 2 for a missing or unknown
// command.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    safewrite::setUpProcess();
    std::string cmd = argv[1];
    Options o;
    std::string err;
    // Options are parsed before the command is looked at, so a bad option is reported even with an
    // unknown command.
    if (!parse(argc, argv, o, err)) return fail(err);
    int code = 2;
    if (cmd == "add") code = add(o, false);
    else if (cmd == "screen") code = add(o, true);
    else if (cmd == "palette") code = palette(o);
    else if (cmd == "topng") code = topng(o);
    else if (cmd == "list") code = list(o);
    else std::fputs(USAGE, stderr);
    // Output is buffered, so a full disk may show only at the flush. Without this test a cut-off
    // listing would still end with code 0.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail("standard output: cannot be written");
    return code;
}
