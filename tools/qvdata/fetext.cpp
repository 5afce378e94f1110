// The front end's text files: the string tables zfetext.eng and zfetext.spa from
// data/frontend/text/messages.eng and .spa, and the credits zcredits.dat from
// data/frontend/credits.txt. Each is read back through the game's own reader.
#include "qvdata.h"

#include "fecredits.h"
#include "laycompile.h"
#include "lang.h"
#include "pack.h"
#include "unpack.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Reads the bytes unchanged, so Windows line ends survive and both readers below strip the '\r'
// themselves.
bool readsource(const fs::path &file, std::string &text) {
    std::ifstream f(file, std::ios::binary);
    if (!f) return false;
    text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// "\n" in a message stands for a line break.
std::string unescape(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        // Just the pair backslash and n is replaced. Other backslashes, including one at the end
        // of the text, are kept.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            i++;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Numbered messages into their texts; false (reported) on a bad line.
bool readmessages(const fs::path &file, std::map<int, std::string> &texts) {
    std::string text;
    if (!readsource(file, text)) return QVDATA_Fail(file, "cannot read the file");
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t digits = 0;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) digits++;
        // One to four digits allow numbers 0 to 9999. A number alone is valid and gives an empty
        // text. Exactly one space is taken as the separator, so further spaces belong to the
        // message.
        if (digits == 0 || digits > 4 || (digits < line.size() && line[digits] != ' '))
            return QVDATA_FailLine(file, number, "a message line is: number, a space, the text");
        const int n = std::stoi(line.substr(0, digits));
        std::string latin;
        if (!LAY_Latin1(unescape(digits < line.size() ? line.substr(digits + 1) : ""), latin))
            return QVDATA_FailLine(file, number, "the text is not Latin-1 in UTF-8");
        if (texts.count(n)) return QVDATA_FailLine(file, number, "message %d is given twice", n);
        texts[n] = latin;
    }
    // table() reads the highest number from the last entry, so an empty map must not reach it.
    if (texts.empty()) return QVDATA_Fail(file, "holds no message");
    return true;
}

// The table: one 32-bit offset per string from 0 to the highest number, then the strings.
std::string table(const std::map<int, std::string> &texts) {
    // Numbers without a message still get an offset and an empty string, so a message's number is
    // its index. With 0 = "A" and 2 = "BC" the count is 3, the offsets are 12, 14 and 15, and the
    // whole table takes 18 bytes.
    const int count = texts.rbegin()->first + 1;
    std::string offsets, strings;
    for (int n = 0; n < count; n++) {
        const uint32_t at = uint32_t(4 * count + strings.size());
        // Written low byte first by shifting, so the file does not depend on the byte order of the
        // machine that builds it.
        for (int b = 0; b < 4; b++) offsets += char(at >> (8 * b));
        const auto it = texts.find(n);
        if (it != texts.end()) strings += it->second;
        strings += '\0';
    }
    return offsets + strings;
}

bool buildtable(const QVDATA_Context &ctx, const char *source, const char *name) {
    const fs::path src = ctx.source / "frontend" / "text" / source;
    std::map<int, std::string> texts;
    if (!readmessages(src, texts)) return false;
    const std::string plain = table(texts);
    std::vector<uint8_t> packed;
    if (!packblock(PACKMETHOD_DEFAULT, reinterpret_cast<const uint8_t *>(plain.data()),
                   int32_t(plain.size()), packed))
        return QVDATA_Fail(src, "could not be packed");
    const fs::path out = ctx.folder[INSTALL_DATA] / name;
    if (!QVDATA_WriteFile(out, std::string_view(reinterpret_cast<const char *>(packed.data()),
                                                packed.size())))
        return false;
    // Back through the library's unpacking loader and the game's table check.
    std::vector<uint8_t> back(plain.size() + 16);
    // The unpacked size is compared first, before the contents are loaded into a buffer slightly
    // larger than the table.
    if (unpackedfilesize(out.c_str()) != int32_t(plain.size()) ||
        !loadunpackfilequiet(out.c_str(), back.data(), int32_t(back.size())))
        return QVDATA_Fail(out, "does not unpack to its %zu bytes", plain.size());
    // The table check must find as many strings as table() wrote, the highest number plus one, and
    // the bytes must match exactly.
    if (LANG_CheckTable(back.data(), int32_t(plain.size())) != texts.rbegin()->first + 1 ||
        std::memcmp(back.data(), plain.data(), plain.size()) != 0)
        return QVDATA_Fail(out, "reads back differently");
    QVDATA_Made(ctx, out);
    return true;
}

} // namespace

bool QVDATA_BuildStringTables(const QVDATA_Context &ctx) {
    // The Spanish table is not attempted when the English one fails.
    return buildtable(ctx, "messages.eng", "zfetext.eng") && buildtable(ctx, "messages.spa", "zfetext.spa");
}

// Checks credits.txt line by line with the game's own line reader and writes the accepted lines as
// Latin-1. Nothing is written unless the text has at least one credit and closes with END.
bool QVDATA_BuildCredits(const QVDATA_Context &ctx) {
    const fs::path src = ctx.source / "frontend" / "credits.txt";
    std::string text;
    if (!readsource(src, text)) return QVDATA_Fail(src, "cannot read the file");
    std::istringstream in(text);
    std::string line, out;
    int credits = 0;
    bool ended = false;
    for (int number = 1; std::getline(in, line); number++) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // ";" lines are the source's own notes.
        if (!line.empty() && line[0] == ';') continue;
        // Even an empty line is refused after END; the source's own notes are skipped above and
        // may still follow.
        if (ended) return QVDATA_FailLine(src, number, "a line follows END");
        std::string latin;
        if (!LAY_Latin1(line, latin)) return QVDATA_FailLine(src, number, "the text is not Latin-1 in UTF-8");
        FECREDITS_Line parsed{};
        int32_t at = 0;
        // Lines get the same ending whatever the source used, and the reader is given the line
        // just as it will stand in the file.
        const std::string one = latin + "\r\n";
        const int kind = FECREDITS_ReadLine(one.data(), int32_t(one.size()), &at, &parsed);
        if (kind == FECREDITS_CREDIT) {
            // A stricter test than the reader's answer alone. The shortest credit has five
            // characters, as in "1 2 X", with spaces at positions 1 and 3.
            if (line.size() < 5 || line[1] != ' ' || line[3] != ' ')
                return QVDATA_FailLine(src, number, "a credit line is: group digit, space, style digit, space, text");
            credits++;
        } else if (kind == FECREDITS_END) {
            // Lines starting with '#' and empty lines are copied to the output, unlike the ';'
            // notes. Other text that the reader does not take as a credit or END is reported, so a
            // mistyped credit cannot slip through.
            ended = true;
        } else if (!latin.empty() && latin[0] != '#') {
            return QVDATA_FailLine(src, number, "a line is a credit, empty, a # line or END");
        }
        out += one;
    }
    if (!ended) return QVDATA_Fail(src, "does not end with END");
    if (credits == 0) return QVDATA_Fail(src, "holds no credit");
    const fs::path file = ctx.folder[INSTALL_DATA] / "zcredits.dat";
    if (!QVDATA_WriteFile(file, out)) return false;
    std::string back;
    if (!QVDATA_ReadFile(file, back) || back != out) return QVDATA_Fail(file, "reads back differently");
    QVDATA_Made(ctx, file);
    return true;
}
