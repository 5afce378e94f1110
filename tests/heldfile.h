// A file kept open by another with no sharing, as a program that keeps a file to itself does:
// while the hold lives, the game's file layer finds the file there but cannot open it, the
// way a player meets a file he may not read.
#pragma once

#include "fileio.h"

#include <cstdint>
#include <filesystem>

namespace qvtest {

class HeldFile {
  public:
    explicit HeldFile(const std::filesystem::path &file) {
        if (!fileopen(file.c_str(), FILE_READ | FILE_WRITE, 0, &handle_)) handle_ = 0;
    }
    ~HeldFile() { release(); }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    bool held() const { return handle_ != 0; }
    void release() {
        if (handle_) fileclose(handle_);
        handle_ = 0;
    }

  private:
    int32_t handle_ = 0;
};

} // namespace qvtest
