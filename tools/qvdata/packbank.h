// The sound bank writer: "BNKl" banks of versions 0 to 2 holding classic patches (timbre
// records with "TMpl" sample headers) and tagged patches (tag streams with sample
// descriptions, envelopes, curves and modulators), with the sample data at the end of the
// block. Offsets are written as the sound library reads them, so a bank adds through
// SNDbankadd as it stands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BANKSAMPLE {
    int32_t bits = 16, channels = 1, compression = 0, rate = 22050;
    int32_t length = 0, loopstart = -1, loopend = -1;
    int32_t quality = 0, surround = 0;
    std::vector<uint8_t> data; // coded as the compression says
};

// Tables a voice reads, shared by both patch kinds. Empty means none.
struct BANKTABLES {
    std::vector<int32_t> envelope; // {ticks, level} pairs; empty: built-in (tagged only)
    std::vector<int8_t> volcurve, pancurve, bendcurve; // 128 entries each
    std::vector<int8_t> volmod, pitchmod;              // one entry a tick (tagged only)
};

// One voice's worth of a tagged patch: parameter tags 0..37 with their values (tables set
// their offset tags themselves) and the sample it plays.
struct BANKSECTION {
    std::vector<std::pair<int, int32_t>> params;
    int32_t sample = 0; // index into the bank's samples
    BANKTABLES tables;
};

struct BANKTIMBRE {
    int32_t vello = 0, velhi = 127, keylo = 0, keyhi = 127;
    uint32_t mask = 0xFFFF;
    int32_t priority = 10, root = 60, defbend = 64, bendrange = 2, fxsend = 0, voices = 1;
    int32_t pan = 64, panspread = 0, volume = 127, volspread = 0, tune = 0, pitchspread = 0;
    int32_t sample = 0;
    BANKTABLES tables; // the envelope is required
};

struct BANKPATCH {
    bool tagged = true;
    // classic
    int32_t playtype = 1, tune = 0, pan = 64, volume = 127;
    std::vector<BANKTIMBRE> timbres;
    // tagged: parameters kept for the whole play (tags 0, 27, 36), then the sections
    std::vector<std::pair<int, int32_t>> kept;
    std::vector<BANKSECTION> sections;
    bool headersize = true;
};

struct BANKSPEC {
    int32_t version = 2;
    std::vector<BANKSAMPLE> samples;
    std::vector<BANKPATCH> patches;
    std::vector<bool> empty; // entries left empty (index into the table), optional
};

// The bank block; empty with the reason in error when the spec cannot be written.
std::vector<uint8_t> BANK_Write(const BANKSPEC &spec, std::string &error);
// Bytes of one frame of PCM data, or of the coded data of a compressed sample.
int32_t BANK_PCMBytes(const BANKSAMPLE &s);
