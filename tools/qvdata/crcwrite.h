// The CRC-trailer writer: the 12 bytes at the end of a data file that the game's loader
// checks and strips (loadfile.h), checked by loading the file back through that loader.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// data followed by "CRCF", four zero bytes and the CRC-16 of data as a little-endian
// 32-bit word.
std::string CRCWRITE_Append(std::string_view data);
// Writes data with its trailer and loads the file back through loadfile with the CRC
// check: the block must hold exactly data. Prints the reason of a failure.
bool CRCWRITE_Write(const std::filesystem::path &file, std::string_view data);
