// Reading the settings from their texts.
#include "host/settings.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace host {

namespace {

// A number that is the whole of `text` and at most `max`: digits only (no
// sign, no blank), in `base` (0: as C writes it, 0x... or 0... or decimal).
bool wholeNumber(const std::string& text, int base, unsigned long long max, unsigned long long& out) {
    // The first character must be a decimal digit because strtoull would itself skip leading
    // blanks and take a sign, turning "-1" into a huge value. This also refuses empty text. `out`
    // is written only on success.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would refuse a good
    // number.
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, base);
    if (*end || errno == ERANGE || v > max) return false;
    out = v;
    return true;
}

// Splits the text into leading digits and a suffix, which must be empty or a single k or m. Text
// without digits, such as "k", fails in wholeNumber.
bool parseBytes(const std::string& text, uint32_t& out) {
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    std::string suffix = text.substr(digits);
    int shift = 0;
    if (suffix == "k" || suffix == "K") shift = 10;
    else if (suffix == "m" || suffix == "M") shift = 20;
    else if (!suffix.empty()) return false;
    unsigned long long v;
    // The limit is shifted down before the value is shifted up, so the result always fits 32 bits:
    // with m it is 4095, so "4095m" passes and "4096m" is refused.
    if (!wholeNumber(text.substr(0, digits), 10, 0xFFFFFFFFull >> shift, v)) return false;
    out = uint32_t(v << shift);
    return true;
}

// Sets only the fields in which a profile differs; the rest keep what the caller's config held.
// Names are compared in lower case, which machineFromText has already produced.
bool profile(const std::string& name, pc::Config& c) {
    using pc::Adapter;
    if (name == "vga") {
        c.adapter = Adapter::VGA;
    } else if (name == "vga-mono" || name == "vga-07") {
        c.adapter = Adapter::VGA;
        c.vgaDisplayCode = 0x07;
    } else if (name == "vga-0b") {
        c.adapter = Adapter::VGA;
        c.vgaDisplayCode = 0x0B;
    } else if (name == "vga-0c") {
        c.adapter = Adapter::VGA;
        c.vgaDisplayCode = 0x0C;
    } else if (name == "vga-nodcc") {
        c.adapter = Adapter::VGA;
        c.vgaDisplayCode = 0;
        c.z449 = true;
    } else if (name == "vga-plain") {
        c.adapter = Adapter::VGA;
        c.vgaDisplayCode = 0;
        c.z449 = false;
    } else if (name == "ega") {
        c.adapter = Adapter::EGA;
    } else if (name == "ega-64k") {
        c.adapter = Adapter::EGA;
        c.egaMemory = 0;
    } else if (name == "ega-128k") {
        c.adapter = Adapter::EGA;
        c.egaMemory = 1;
    } else if (name == "ega-mono") {
        // The start mode set here is only a preset: settings are applied after the profile, so
        // "ega-mono,mode=3" ends with mode 3.
        c.adapter = Adapter::EGA;
        c.egaMono = true;
        c.egaSwitches = 0x0B;
        c.biosMode = 0x07;
    } else if (name == "hercules") {
        c.adapter = Adapter::Hercules;
        c.biosMode = 0x07;
    } else if (name == "mda") {
        c.adapter = Adapter::MDA;
        c.biosMode = 0x07;
    } else if (name == "cga") {
        c.adapter = Adapter::CGA;
    } else {
        return false;
    }
    return true;
}

// Applies one key=value pair; false for an unknown key or a bad value. A repeated key overrides
// the earlier one.
bool setting(const std::string& key, const std::string& value, pc::Config& c, bool& clockNamed) {
    if (key == "mode") {
        unsigned long long m;
        if (!wholeNumber(value, 16, 0xFF, m)) return false;
        c.biosMode = uint8_t(m);
    } else if (key == "keyboard") {
        if (value != "enhanced" && value != "plain") return false;
        c.enhancedKeyboard = value == "enhanced";
    } else if (key == "mpu") {
        // Both flags are cleared first so that the last mpu setting wins whole:
        // "mpu=stuck,mpu=320" leaves port 320h and no stuck flag.
        c.mpuStuck = c.mpuInUart = false;
        if (value == "330") c.mpuPort = 0x330;
        else if (value == "320") c.mpuPort = 0x320;
        else if (value == "none") c.mpuPort = 0;
        else if (value == "stuck") c.mpuPort = 0x330, c.mpuStuck = true;
        else if (value == "uart") c.mpuPort = 0x330, c.mpuInUart = true;
        else return false;
    } else if (key == "memory") {
        static const char* const sizes[] = {"64k", "128k", "192k", "256k"};
        int i = 0;
        while (i < 4 && value != sizes[i]) ++i;
        if (i == 4) return false;
        // The index is the stored code, 0 for 64k up to 3 for 256k, matching the profiles' 0 and
        // 1; the order of `sizes` matters.
        c.egaMemory = uint8_t(i);
    } else if (key == "switch") {
        unsigned long long s;
        // Base 0 reads "11" and "0x0b" alike, but "010" is octal 8 and "09" is refused.
        if (!wholeNumber(value, 0, 0x0F, s)) return false;
        c.egaSwitches = uint8_t(s);
    } else if (key == "far" || key == "near") {
        uint32_t bytes;
        if (!parseBytes(value, bytes)) return false;
        (key == "far" ? c.farHeap : c.nearHeap) = bytes;
    } else if (key == "clock") {
        if (value != "virtual" && value != "real") return false;
        c.clock = value == "real" ? pc::ClockKind::Real : pc::ClockKind::Virtual;
        clockNamed = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Changes `config` in place word by word, so after a failure the words before the bad one have
// already taken effect. `clockNamed` is written only on success.
bool machineFromText(const std::string& text, pc::Config& config, std::string& error, bool* clockNamed) {
    bool clock = false;
    std::vector<std::string> words;
    std::stringstream in(text);
    std::string w;
    while (std::getline(in, w, ',')) {
        while (!w.empty() && std::isspace(static_cast<unsigned char>(w.back()))) w.pop_back();
        while (!w.empty() && std::isspace(static_cast<unsigned char>(w.front()))) w.erase(0, 1);
        for (char& ch : w) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        // Empty words vanish before positions are counted, so in ",ega" the profile still comes
        // first.
        if (!w.empty()) words.push_back(w);
    }
    for (size_t i = 0; i < words.size(); ++i) {
        size_t eq = words[i].find('=');
        if (eq == std::string::npos) {
            // A word without '=' is accepted only in first place: "mode=12,ega" fails, since a
            // late profile could overwrite settings already made.
            if (i != 0 || !profile(words[i], config)) {
                error = "unknown machine '" + words[i] + "'";
                return false;
            }
            continue;
        }
        if (!setting(words[i].substr(0, eq), words[i].substr(eq + 1), config, clock)) {
            error = "bad machine setting '" + words[i] + "'";
            return false;
        }
    }
    if (clockNamed) *clockNamed = clock;
    return true;
}

bool scaleFromText(const std::string& text, int& scale, std::string& error) {
    scale = 0;
    if (text.empty()) return true;
    unsigned long long v;
    // wholeNumber has no lower limit, so "0" needs its own test; `v` is read only once it has been
    // set.
    if (!wholeNumber(text, 10, 8, v) || v < 1) {
        error = "'" + text + "' is not a scale from 1 to 8";
        return false;
    }
    scale = int(v);
    return true;
}

bool midiFromText(const std::string& text, MidiSetting& midi, std::string& error) {
    midi = MidiSetting{};
    if (text.empty() || text == "synth") return true;
    if (text == "none") {
        midi.kind = MidiSetting::Kind::None;
        return true;
    }
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The text is neither trimmed nor lower-cased, so the file name stays as written.
    if (text.rfind("log:", 0) == 0) {
        midi.kind = MidiSetting::Kind::Log;
        midi.logPath = text.substr(4);
        if (midi.logPath.empty()) {
            error = "log: needs a file name";
            return false;
        }
        return true;
    }
    error = "'" + text + "' is not synth, log:FILE or none";
    return false;
}

}  // namespace host
