// X window dumps (xwd) of the true-colour kind Xvfb writes: ZPixmap, 24 or 32 bits a pixel,
// colour masks giving the channels. Anything else, and any header whose sizes pass the bytes
// held, is refused (false, nothing read).
#pragma once

#include <cstdint>
#include <vector>

bool decodexwd(const std::vector<uint8_t> &bytes, std::vector<uint32_t> &pixels, int &width,
               int &height);
bool readxwd(const char *path, std::vector<uint32_t> &pixels, int &width, int &height);
