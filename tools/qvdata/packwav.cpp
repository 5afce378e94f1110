// WAV files: reading PCM sources and writing 16-bit PCM results.
#include "sndcodec.h"

#include <fstream>

namespace {

// Converts between WAV bytes and 16-bit samples in memory, with thin wrappers for files. WAV_Load
// reads a whole file and gives it to WAV_Parse, which walks the chunks until the first data chunk
// and widens 8-bit samples. WAV_Save writes what WAV_Layout builds, always as 16-bit PCM. The byte
// readers check no bounds, so WAV_Parse must prove a range lies inside the file before it reads
// there.
uint32_t le32(const std::string &b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t le16(const std::string &b, size_t at) {
    // Going through uint8_t stops bytes of 0x80 and above from being sign-extended over the other
    // half.
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}
void put32(std::string &b, uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<char>(v >> (8 * i)));
}
void put16(std::string &b, uint16_t v) {
    b.push_back(static_cast<char>(v));
    b.push_back(static_cast<char>(v >> 8));
}

} // namespace

bool WAV_Parse(const std::string &bytes, WAVSOUND &sound, std::string &error) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
        error = "not a RIFF WAVE file";
        return false;
    }
    int format = 0, channels = 0, bits = 0;
    int32_t rate = 0;
    size_t at = 12;
    bool havefmt = false;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t size = le32(bytes, at + 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the file, so the subtraction can't wrap. Adding
        // size to body instead might overflow where size_t has 32 bits.
        if (size > bytes.size() - body) {
            error = "chunk \"" + id + "\" runs past the end of the file";
            return false;
        }
        if (id == "fmt ") {
            // The fields read below all lie in the first 16 bytes. Longer fmt chunks are accepted
            // and the rest is passed over.
            if (size < 16) {
                error = "fmt chunk too short";
                return false;
            }
            format = le16(bytes, body);
            channels = le16(bytes, body + 2);
            rate = static_cast<int32_t>(le32(bytes, body + 4));
            bits = le16(bytes, body + 14);
            havefmt = true;
        } else if (id == "data") {
            if (!havefmt) {
                error = "data before fmt";
                return false;
            }
            // 0xFFFE marks the extensible form of the header, which keeps these fields in the same
            // places. A rate too large for int32_t turns negative and is refused here as well.
            if ((format != 1 && format != 0xFFFE) || (bits != 8 && bits != 16) ||
                (channels != 1 && channels != 2) || rate <= 0) {
                error = "only 8- or 16-bit PCM, mono or stereo, is read (format " +
                        std::to_string(format) + ", " + std::to_string(bits) + " bits, " +
                        std::to_string(channels) + " channels)";
                return false;
            }
            // sound is first touched here, so a file that fails leaves the caller's copy as it
            // was.
            sound.rate = rate;
            sound.channels = channels;
            sound.samples.clear();
            const size_t width = static_cast<size_t>(bits / 8);
            // Rounds down to whole frames: 10 bytes of 16-bit stereo hold 5 samples, of which 4
            // are kept.
            const size_t count = size / width / channels * channels;
            sound.samples.reserve(count);
            for (size_t i = 0; i < count; i++) {
                if (bits == 16)
                    sound.samples.push_back(static_cast<int16_t>(le16(bytes, body + 2 * i)));
                else
                    sound.samples.push_back(
                        static_cast<int16_t>((static_cast<uint8_t>(bytes[body + i]) - 128) * 256));
            }
            return true;
        }
        // RIFF chunks start on even offsets, so an odd size is followed by a pad byte that the
        // size doesn't count.
        at = body + size + (size & 1);
    }
    error = "no data chunk";
    return false;
}

bool WAV_Load(const std::filesystem::path &file, WAVSOUND &sound, std::string &error) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        error = file.string() + ": cannot be opened";
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!WAV_Parse(bytes, sound, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

std::string WAV_Layout(const WAVSOUND &sound) {
    const auto data = static_cast<uint32_t>(sound.samples.size() * 2);
    std::string b = "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's head make 36.
    put32(b, 36 + data);
    b += "WAVEfmt ";
    put32(b, 16);
    put16(b, 1);
    put16(b, static_cast<uint16_t>(sound.channels));
    put32(b, static_cast<uint32_t>(sound.rate));
    put32(b, static_cast<uint32_t>(sound.rate * sound.channels * 2));
    put16(b, static_cast<uint16_t>(sound.channels * 2));
    put16(b, 16);
    b += "data";
    // Two bytes a sample make this even, so no pad byte is needed after the data.
    put32(b, data);
    for (int16_t s : sound.samples) put16(b, static_cast<uint16_t>(s));
    return b;
}

bool WAV_Save(const std::filesystem::path &file, const WAVSOUND &sound, std::string &error) {
    // Written beside the target and then renamed over it, so a failed write leaves an existing
    // file untouched.
    const std::filesystem::path temp = file.string() + ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        const std::string b = WAV_Layout(sound);
        // The flush is checked too, since a full disk may show up only when buffered bytes are
        // written out. The block then closes the stream before the rename.
        if (!f.write(b.data(), static_cast<std::streamsize>(b.size())) || !f.flush()) {
            error = file.string() + ": cannot be written";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        error = file.string() + ": " + ec.message();
        return false;
    }
    return true;
}
